#pragma once
// The choices of the rebuild, storage and deallocation dialogs, and the
// statements they make. The dialogs (ddl/tstoragedialogs.h) fill these; the
// generators of DdlExtractor write the scripts from them.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace orvix {
class TOracleSession;
}

namespace orvix::ddl {

// The unit a size is written in: "Bytes" writes the number alone.
enum class SizeUnit { Bytes, K, M };

// A size as a storage clause takes it: 10240, 10K, 10M.
QString sizeText(qint64 value, SizeUnit unit);

struct SizeChoice {
    qint64 value = 10240;
    SizeUnit unit = SizeUnit::Bytes;
};

// "Index Rebuild Script Options": an empty optional is "No Change".
struct IndexRebuildOptions {
    bool unrecoverable = false;
    bool singleExtent = false;
    std::optional<QString> tablespace;
    std::optional<int> pctIncrease;
    std::optional<qint64> maxExtents;
    std::optional<SizeChoice> initial;
    std::optional<SizeChoice> next;
    std::optional<int> pctFree;
};

// "Alter Table Storage Script Options": moveTo empty is "Same TableSpace".
struct TableStorageOptions {
    std::optional<QString> moveTo;
    bool singleExtent = false; // only with moveTo
    std::optional<int> pctIncrease;
    std::optional<qint64> maxExtents;
    std::optional<SizeChoice> next;
    std::optional<int> pctFree;

    // False when every choice is the first item: the script would be empty.
    bool anyChosen() const { return moveTo || pctIncrease || maxExtents || next || pctFree; }
};

// "Deallocate Unused Space": keep empty deallocates all unused space.
struct DeallocateOptions {
    std::optional<SizeChoice> keep;
};

// The statement that frees the unused space of one object: objectType as
// the browser names it ("Table", "Index", "Cluster").
QString deallocateStatement(const QString &objectType, const QString &owner, const QString &name,
                            const DeallocateOptions &options);

// Runs deallocateStatement for each name, telling onStatus "Working on "
// + name after each one. Stops at the first error, which it throws (the
// access layer's EAccessError); the statements before it have run.
void runDeallocate(TOracleSession *session, const QString &objectType, const QString &owner,
                   const QStringList &names, const DeallocateOptions &options,
                   const std::function<void(const QString &)> &onStatus = {});

} // namespace orvix::ddl
