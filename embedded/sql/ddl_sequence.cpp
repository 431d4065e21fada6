// CREATE SEQUENCE and ALTER SEQUENCE: options checked against each other,
// the sequence kept in SEQ$.
#include "ddl_sequence.h"

#include <optional>

#include "catalog/dictionary.h"
#include "catalog/dictionary_writes.h"
#include "catalog/privileges.h"
#include "ddl_support.h"
#include "orvixdb/errors.h"
#include "resolver.h"
#include "statement_compilers.h"
#include "statements.h"

namespace orvixdb::sql {

namespace {

// Options as the statement named them; each stays empty unless its keyword appeared, so ALTER can
// leave unnamed options as stored. An empty string in maxValue or minValue records NOMAXVALUE or
// NOMINVALUE, which applySequenceOptions turns into the default bound for the sequence's
// direction.
struct SequenceOptions {
    std::optional<int64_t> increment, start, cache;
    std::optional<std::string> maxValue, minValue;
    std::optional<bool> cycle, order;
};

// The minus sign comes as a separate operator token and is glued back onto the digits, so "- 5"
// yields "-5". Anything other than a number after the optional sign fails with 1722.
std::string numberText(Parser& p) {
    bool neg = p.acceptOp("-");
    if (p.peek().kind != Tok::Number) p.fail(1722);
    std::string t = p.next().text;
    return neg ? "-" + t : t;
}

// Reads option keywords in any order and returns at the first word that is none of them, leaving
// it for the caller's expectEnd. A repeated option overwrites the earlier one, so "CACHE 20
// NOCACHE" leaves cache at 0.
SequenceOptions sequenceOptions(Parser& p) {
    SequenceOptions o;
    for (;;) {
        if (p.accept("INCREMENT")) {
            p.expect("BY", 924);
            // std::stoll reads only the leading integer part of the text and throws
            // std::out_of_range for values beyond int64_t.
            o.increment = std::stoll(numberText(p));
        } else if (p.accept("START")) {
            p.expect("WITH", 905);
            o.start = std::stoll(numberText(p));
        } else if (p.accept("MAXVALUE"))
            o.maxValue = numberText(p);
        else if (p.accept("NOMAXVALUE"))
            o.maxValue = "";
        else if (p.accept("MINVALUE"))
            o.minValue = numberText(p);
        else if (p.accept("NOMINVALUE"))
            o.minValue = "";
        else if (p.accept("CYCLE"))
            o.cycle = true;
        else if (p.accept("NOCYCLE"))
            o.cycle = false;
        else if (p.accept("CACHE"))
            o.cache = std::stoll(numberText(p));
        else if (p.accept("NOCACHE"))
            o.cache = 0;
        else if (p.accept("ORDER"))
            o.order = true;
        else if (p.accept("NOORDER"))
            o.order = false;
        else
            return o;
    }
}

// CREATE inserts the SEQ$ row for the new object number; ALTER rewrites the existing row for it.
void writeSequence(sqlite3* db, int64_t objn, const cat::SequenceMeta& m, bool insert) {
    if (insert)
        cat::insertSequence(db, objn, m);
    else
        cat::updateSequence(db, objn, m);
}

// Folds the parsed options into m. With creating true, unnamed bounds get the direction's defaults
// and the highwater mark is set; with false, m holds the loaded values and unnamed options keep
// them. pos places every error.
void applySequenceOptions(cat::SequenceMeta& m, const SequenceOptions& o, bool creating, int pos) {
    if (o.increment) {
        // A zero increment is rejected with 4002 before anything is stored in m.
        if (*o.increment == 0) throw oraErrorAt(pos, 4002);
        m.increment = *o.increment;
    }
    // The direction is taken after the increment is applied, so default bounds follow the new
    // sign; on ALTER without INCREMENT the stored increment decides.
    bool asc = m.increment > 0;
    if (o.maxValue)
        m.maxValue = o.maxValue->empty() ? (asc ? "999999999999999999999999999" : "-1") : *o.maxValue;
    else if (creating)
        m.maxValue = asc ? "999999999999999999999999999" : "-1";
    // NOMINVALUE gives 1 for an ascending sequence and the large negative bound for a descending
    // one, mirroring the maximum's defaults above.
    if (o.minValue)
        m.minValue = o.minValue->empty() ? (asc ? "1" : "-99999999999999999999999999") : *o.minValue;
    else if (creating)
        m.minValue = asc ? "1" : "-99999999999999999999999999";
    // Checked after both bounds are settled, so an ALTER naming only one bound is still compared
    // with the stored other; MINVALUE 10 MAXVALUE 10 fails with 4004.
    if (std::stod(m.minValue) >= std::stod(m.maxValue)) throw oraErrorAt(pos, 4004);
    if (o.cycle) m.cycle = *o.cycle;
    if (o.order) m.order = *o.order;
    if (o.cache) {
        // CACHE 1 is rejected with 4010; NOCACHE arrives as 0 and passes.
        if (*o.cache == 1) throw oraErrorAt(pos, 4010);
        m.cache = *o.cache;
    }
    if (creating) {
        // Without START WITH the sequence starts at the bound it moves away from: minValue when
        // ascending, maxValue when descending. INCREMENT BY -1 with no bounds therefore starts at
        // -1.
        m.highwater = o.start ? *o.start : static_cast<int64_t>(asc ? std::stod(m.minValue) : std::stod(m.maxValue));
        // The start is checked against both bounds only when creating; ALTER refuses START WITH
        // before it gets here.
        if (static_cast<double>(m.highwater) < std::stod(m.minValue)) throw oraErrorAt(pos, 4006);
        if (static_cast<double>(m.highwater) > std::stod(m.maxValue)) throw oraErrorAt(pos, 4008);
    }
}

}  // namespace

// Name and options are parsed at compile time, with targetName checking the CREATE privilege; the
// closure runs later and captures s by reference, so the session must outlive the statement.
std::unique_ptr<Statement> compileCreateSequence(SessionContext& s, Parser& p, const std::vector<std::string>& binds) {
    auto target = targetName(s, p, "SEQUENCE");
    auto o = sequenceOptions(p);
    p.expectEnd();
    return std::make_unique<ActionStatement>(
        kStmtCreate, kFnCreateSequence, binds, [&s, target, o](std::vector<Value>&) {
            runDdl(s, [&] {
                checkNameFree(s.db(), target.ownerId, target.name, target.pos);
                cat::SequenceMeta m;
                // Options are validated before createObject, so a rejected option leaves no object
                // row behind.
                applySequenceOptions(m, o, true, target.pos);
                int64_t objn = cat::createObject(s.db(), target.ownerId, target.name, cat::kObjSequence);
                writeSequence(s.db(), objn, m, true);
            });
        });
}

std::unique_ptr<Statement> compileAlterSequence(SessionContext& s, Parser& p, const std::vector<std::string>& binds) {
    int pos = p.peek().pos;
    auto parts = p.qualifiedName();
    auto o = sequenceOptions(p);
    p.expectEnd();
    // START WITH is refused at compile time with 2283, before the sequence is even looked up.
    if (o.start) throw oraErrorAt(pos, 2283);
    return std::make_unique<ActionStatement>(
        kStmtAlter, kFnAlterSequence, binds, [&s, parts, pos, o](std::vector<Value>&) {
            runDdl(s, [&] {
                Resolver r(s.db(), s.userName(), s.userId(), s.currentSchema(), {});
                auto obj = r.lookupObject(parts, pos, true);
                // A name that resolves to something other than a sequence fails with 2289.
                if (obj.type != cat::kObjSequence) throw oraErrorAt(pos, 2289);
                r.requirePrivilege(obj, cat::kPrivAlter, pos);
                auto m = cat::loadSequence(s.db(), obj.objn);
                // creating is false here, so options the statement left out keep their loaded
                // values and no highwater mark is set.
                applySequenceOptions(*m, o, false, pos);
                writeSequence(s.db(), obj.objn, *m, false);
                cat::touchObject(s.db(), obj.objn);
            });
        });
}

}  // namespace orvixdb::sql
