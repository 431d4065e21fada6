// Database triggers: the bodies (and WHEN conditions) of a table's triggers
// compiled for one DML statement, and fired by it. A trigger body sees the
// row as the records OLD and NEW; what it raises leaves as its error, the
// ORA-06512 lines of the trigger, and ORA-04088 naming it.
#include "triggers.h"

#include <cstring>

#include "catalog/dictionary.h"
#include "orvixdb/errors.h"
#include "orvixdb/session_context.h"
#include "program.h"
#include "sql/plsql_hooks.h"

namespace orvixdb::plsql {

namespace {

// Builds the record type of OLD and NEW: one field per column, in table order, each typed by
// typeOfColumn from the column's type, length, precision and scale.
std::shared_ptr<RecordType> rowType(const std::vector<cat::ColumnMeta>& columns) {
    auto rec = std::make_shared<RecordType>();
    for (const auto& c : columns) {
        rec->fields.push_back(c.name);
        rec->types.push_back(typeOfColumn(c.type, c.length, c.precision, c.scale));
    }
    return rec;
}

// Bit 1 of TYPE# marks a row trigger (types 1 and 3) and bit 2 an AFTER one, so only a BEFORE row
// trigger on INSERT or UPDATE may assign to NEW; statement triggers get no row type.
TriggerNames namesOf(const cat::TriggerDef& d, const std::vector<cat::ColumnMeta>& columns) {
    TriggerNames n;
    if (!d.meta.refOld.empty()) n.oldName = d.meta.refOld;
    if (!d.meta.refNew.empty()) n.newName = d.meta.refNew;
    if (d.meta.type & 1) {
        n.row = rowType(columns);
        n.newWritable = (d.meta.type & 2) == 0 && (d.meta.onInsert || d.meta.onUpdate);
    }
    return n;
}

struct Compiled {
    cat::TriggerDef def;
    std::shared_ptr<Program> body, when;
};

Compiled compileOne(SessionContext& s, const cat::TriggerDef& d, const std::vector<cat::ColumnMeta>& columns) {
    Compiled c;
    c.def = d;
    TriggerNames names = namesOf(d, columns);
    if (!d.meta.when.empty()) c.when = compileTriggerWhen(s, d.meta.when, d.owner, d.name, names);
    c.body = compileTriggerBody(s, d.meta.action, d.owner, d.name, names);
    return c;
}

// The text of an error without its "ORA-nnnnn: ".
std::string messageOf(const OraError& e) {
    const char* w = e.what();
    const char* colon = std::strstr(w, ": ");
    return colon ? std::string(colon + 2) : std::string(w);
}

class EngineTriggers : public sql::TableTriggers {
public:
    // columns_ is the column count, which fireRow uses to find where NEW starts in a frame;
    // firing_.updated gets the names of the columns whose intColNo is in req.updated, in column
    // order.
    EngineTriggers(SessionContext& s, const sql::TriggerRequest& req) : s_(s), columns_(req.columns.size()) {
        firing_.event = req.event;
        for (const auto& c : req.columns)
            for (int u : req.updated)
                if (c.intColNo == u) firing_.updated.push_back(c.name);
        // BEFORE statement, BEFORE row, AFTER statement, AFTER row: TYPE# 0 to 3.
        for (const auto& d : req.triggers) {
            Compiled c;
            try {
                // A trigger that does not compile makes the whole load fail with ORA-04098 naming
                // it, before any trigger has fired.
                c = compileOne(s, d, req.columns);
            } catch (const OraError&) { throw oraError(4098, d.owner, d.name); }
            byType_[d.meta.type & 3].push_back(std::move(c));
        }
    }

    bool hasRowTriggers() const override { return !byType_[1].empty() || !byType_[3].empty(); }

    // Statement triggers run with an empty frame, in the order they came in req.triggers.
    void fireStatement(bool before) override {
        std::vector<Value> none;
        for (auto& t : byType_[before ? 0 : 2]) run(t, *t.body, none);
    }

    // A frame holds OLD's values then NEW's: with 3 columns, slots 0-2 are OLD and 3-5 NEW. It is
    // rebuilt for each trigger, so each one sees newRow as the triggers before it left it.
    void fireRow(bool before, const std::vector<Value>& oldRow, std::vector<Value>& newRow) override {
        auto& list = byType_[before ? 1 : 3];
        if (list.empty()) return;
        std::vector<Value> frame;
        for (auto& t : list) {
            frame.assign(oldRow.begin(), oldRow.end());
            frame.insert(frame.end(), newRow.begin(), newRow.end());
            if (t.when) {
                // The WHEN program writes its result into this extra last slot; only a nonzero Int
                // fires the body, so NULL skips it.
                frame.push_back(Value());
                run(t, *t.when, frame);
                bool fire = frame.back().kind == Value::Int && frame.back().i != 0;
                frame.pop_back();
                if (!fire) continue;
            }
            run(t, *t.body, frame);
            // Only BEFORE row triggers copy NEW's slots back into the row being written; for AFTER
            // triggers newRow is left as it was.
            if (before) {
                for (size_t i = 0; i < columns_ && columns_ + i < frame.size(); ++i) newRow[i] = frame[columns_ + i];
            }
        }
    }

private:
    // Publishes firing_ as the current firing while the program runs and restores the previous one
    // on any exit, so a trigger fired from inside another hands the outer firing back.
    void run(Compiled& t, Program& program, std::vector<Value>& frame) {
        try {
            sql::TriggerBody body;
            struct Firing {
                const TriggerFiring* saved = currentFiring();
                ~Firing() { setCurrentFiring(saved); }
            } restore;
            setCurrentFiring(&firing_);
            runTriggerProgram(s_, program, frame);
        } catch (const OraError& e) {
            // Keeps the error's code and appends the ORA-04088 line naming this trigger; an error
            // passing out through nested triggers gains one such line per level.
            throw OraError(e.code(), messageOf(e) + "\n" + oraErrorText(4088, t.def.owner, t.def.name));
        }
    }

    SessionContext& s_;
    size_t columns_;
    TriggerFiring firing_;
    std::vector<Compiled> byType_[4];
};

std::unique_ptr<sql::TableTriggers> loadTriggers(SessionContext& s, const sql::TriggerRequest& req) {
    return std::make_unique<EngineTriggers>(s, req);
}

// Compiles a trigger without firing it and returns its errors, empty when both parts compile. When
// the table owner or table is not found, OLD and NEW get a record with no fields.
std::vector<sql::UnitError> checkTrigger(SessionContext& s, const cat::TriggerDef& d, const std::string& tableOwner,
                                         const std::string& table) {
    std::vector<cat::ColumnMeta> columns;
    if (auto ownerId = cat::userIdByName(s.db(), tableOwner)) {
        if (auto obj = cat::findObject(s.db(), *ownerId, table)) columns = cat::loadTable(s.db(), *obj).cols;
    }
    TriggerNames names = namesOf(d, columns);
    std::vector<sql::UnitError> errors;
    if (!d.meta.when.empty()) {
        try {
            compileTriggerWhen(s, d.meta.when, d.owner, d.name, names);
        } catch (const OraError& e) {
            // The condition's errors are placed on the body's first line.
            for (auto& u : unitErrorsOf(d.meta.when, e)) errors.push_back({1, 1, u.text});
        }
    }
    try {
        compileTriggerBody(s, d.meta.action, d.owner, d.name, names);
    } catch (const OraError& e) {
        for (auto& u : unitErrorsOf(d.meta.action, e)) errors.push_back(std::move(u));
    }
    return errors;
}

}  // namespace

void installTriggers() {
    sql::setTriggerLoader(&loadTriggers);
    sql::setTriggerChecker(&checkTrigger);
}

}  // namespace orvixdb::plsql
