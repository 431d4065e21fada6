// The canned diagnostics of the "Various Statistics" page: each item's SQL
// and the advice shown under "Comments". Every ratio guards its
// denominator: on an instance that has done no such work yet the ratio is
// empty rather than an error or a made-up figure.
#include "tuning/statisticssql.h"

namespace orvix::stats {

namespace {

// Turns each C string literal into one entry of the returned list, decoded as UTF-8, so an item's
// SQL is kept as separate display lines. C++ joins adjacent literals inside one braced element
// into a single string, so a long SQL line split across source lines still yields one line. An
// empty brace list yields an empty list.
QStringList lines(std::initializer_list<const char *> text)
{
    QStringList out;
    for (const char *t : text)
        out << QString::fromUtf8(t);
    return out;
}

// Shared advice for the hit ratio item. The per-session item refers back to it by title rather
// than repeating it, so edits here show up only under the total item.
const char *const HitRatioComment =
    "The buffer cache hit ratio is the share of block reads that found the block in the buffer "
    "cache "
    "instead of reading it from disk: 100 x (consistent gets + db block gets - physical reads) / "
    "(consistent gets + db block gets).\n\n"
    "95% or higher: the cache is large enough. If the library cache or dictionary cache ratios are "
    "poor "
    "at the same time, consider reducing DB_BLOCK_BUFFERS and giving the memory to the shared "
    "pool.\n\n"
    "70 to 94%: acceptable if there are no performance problems.\n\n"
    "69% or less: poor. Consider adding to DB_BLOCK_BUFFERS.\n\n"
    "The ratio is empty until the instance has read any block.";

// Used verbatim by both the total and the per-item dictionary cache entries, so editing it changes
// the advice shown for both.
const char *const DictionaryComment =
    "The dictionary cache (row cache) keeps rows of the data dictionary that parsing and space "
    "management "
    "read all the time. The miss ratio is 100 x GetMisses / Gets.\n\n"
    "Keep it around 10% - 15%. After the instance has run a while a higher figure means the shared "
    "pool is "
    "too small for the dictionary rows in use: raising SHARED_POOL_SIZE may lower it.";

} // namespace

// Builds the page's items in the order they are appended. The only input consulted is version.v73,
// which decides whether the two x$ buffer-hit histograms are included, so the list has 20 entries
// when it is set and 18 otherwise. Nothing runs against the database here; the SQL is only text.
QList<CannedStatistic> variousStatistics(const ServerVersion &version)
{
    QList<CannedStatistic> items;
    // Each entry is brace-initialized positionally with the title, the SQL lines and the comment.
    // The inner query folds v_$sysstat into one row of three sums, and decode turns a zero
    // denominator into null, so the division yields null instead of an error. Example: cg 900, bg
    // 100 and pr 50 give 100 x 950 / 1000 = 95.00. On a fresh instance with cg + bg = 0 the column
    // is empty.
    items << CannedStatistic{
        QStringLiteral("Buffer Cache Hit Ratio"),
        lines({"select round(100 * (cg + bg - pr) / decode(cg + bg, 0, null, cg + bg), 2) \"** "
               "Buffer Cache Hit Ratio **\"",
               "from  (select sum(decode(name, 'consistent gets', value, 0)) cg,",
               "              sum(decode(name, 'db block gets', value, 0)) bg,",
               "              sum(decode(name, 'physical reads', value, 0)) pr",
               "       from   sys.v_$sysstat)"}),
        QString::fromUtf8(HitRatioComment)};
    // Same formula per session. The sums are grouped by session, statistic names are resolved
    // through v_$statname, and sessions with no username are left out. A session with no gets
    // shows an empty ratio, and rows are ordered by the ratio column.
    items << CannedStatistic{
        QStringLiteral("Buffer Cache Hit Ratio by Session"),
        lines({"select round(100 * (cg + bg - pr) / decode(cg + bg, 0, null, cg + bg), 2) \"Hit "
               "Ratio\",",
               "       sid, username, Program, machine",
               "from  (select s.sid, s.username, s.program, s.machine,",
               "              sum(decode(sn.name, 'consistent gets', t.value, 0)) cg,",
               "              sum(decode(sn.name, 'db block gets', t.value, 0)) bg,",
               "              sum(decode(sn.name, 'physical reads', t.value, 0)) pr",
               "       from   sys.v_$session s, sys.v_$sesstat t, sys.v_$statname sn",
               "       where  s.sid = t.sid",
               "       and    t.statistic# = sn.statistic#",
               "       and    s.username is not null",
               "       group by s.sid, s.username, s.program, s.machine)",
               "order by 1"}),
        QStringLiteral("See 'Buffer Cache Hit Ratio' for comments")};
    // Only when the flag is set are the two histogram items appended, between the per-session hit
    // ratio and the current SQL item.
    if (version.v73) {
        // Buckets indx into tens for the label: indx 23 gives trunc(2.3) = 2, so the label is
        // "21-30", while indx 1 to 9 fall in "1-10". Rows with indx 0 are excluded, and the counts
        // within a bucket are summed.
        items << CannedStatistic{
            QStringLiteral("Buf. Hits gained by increasing db_block_buffers"),
            lines({"select to_char(10 * trunc(indx / 10) + 1) || '-' || to_char(10 * trunc(indx / "
                   "10) + 10) "
                   "\"DB_BLOCK_BUFFERS Range\",",
                   "       sum(count) \"Additional Hits\"",
                   "from   sys.x$kcbrbh",
                   "where  indx > 0",
                   "group by trunc(indx / 10)"}),
            QStringLiteral("This needs a log-in as SYS, and DB_BLOCK_LRU_EXTENTED_STATISTICS set "
                           "in the parameter "
                           "file when the instance started.\n\nEach row says how many more cache "
                           "hits the instance "
                           "would have had with that many more buffers. Increase DB_BLOCK_BUFFERS "
                           "if the lowest "
                           "ranges take many hits and the buffer cache hit ratio is below 80%.")};
        // Same bucketing as the item above, over a different table, with the summed count labelled
        // as hits taken.
        items << CannedStatistic{
            QStringLiteral("Buf. Hits lost by decreasing db_block_buffers"),
            lines({"select to_char(10 * trunc(indx / 10) + 1) || '-' || to_char(10 * trunc(indx / "
                   "10) + 10) "
                   "\"DB_BLOCK_BUFFERS Range\",",
                   "       sum(count) \"Hits Taken\"",
                   "from   sys.x$kcbcbh",
                   "where  indx > 0",
                   "group by trunc(indx / 10)"}),
            QStringLiteral("This needs a log-in as SYS, and DB_BLOCK_LRU_STATISTICS = TRUE in the "
                           "parameter file "
                           "when the instance started.\n\nEach row says how many cache hits the "
                           "buffers of that "
                           "range took. Consider decreasing DB_BLOCK_BUFFERS if the highest ranges "
                           "take few hits "
                           "and the buffer cache hit ratio is above 95%.")};
    }
    // Matches v_$sql rows at either the session's current or previous address, so a session can
    // appear in more than one row. Only sessions with a username are listed, ordered by sid.
    items << CannedStatistic{
        QStringLiteral("Current SQL per Session"),
        lines({"select s.sid, s.username, s.machine, s.program, q.sql_text",
               "from   sys.v_$sql q, sys.v_$session s",
               "where  (q.address = s.sql_address or q.address = s.prev_sql_addr)",
               "and    s.username is not null",
               "order by 1"}),
        QStringLiteral("Shows current or previous SQL for each session")};
    // The whole row cache is summed into one figure before dividing. With no gets, the decode
    // makes the ratio empty.
    items << CannedStatistic{
        QStringLiteral("Dictionary Cache Miss Ratio (Total)"),
        lines({"select round(100 * sum(GetMisses) / decode(sum(Gets), 0, null, sum(Gets)), 2) "
               "\"** Dictionary Cache Miss Ratio\"",
               "from   sys.V_$rowcache"}),
        QString::fromUtf8(DictionaryComment)};
    // Here the where clause drops rows with zero gets instead of using decode, so every division
    // that runs has a nonzero denominator. Example: Gets 400 and GetMisses 60 give 15.00.
    items << CannedStatistic{
        QStringLiteral("Dictionary Cache Miss Ratio by Item"),
        lines({"select Parameter, Gets, Getmisses,",
               "       round(100 * GetMisses / Gets, 2) \"** DC Miss Ratio (%) **\"",
               "from   sys.V_$rowcache",
               "where  gets <> 0",
               "order by parameter"}),
        QString::fromUtf8(DictionaryComment)};
    // Plain join of per-session I/O counters to session details, with no ratio, ordered by the
    // session column. Unlike most items here, sessions without a username are included.
    items << CannedStatistic{
        QStringLiteral("Disk I/O by Session"),
        lines({"select s.username \"Oracle User\", s.sid \"Session\", i.block_gets \"Block Gets\",",
               "       i.consistent_gets \"Consistent Gets\", i.physical_reads \"Physical Reads\",",
               "       i.block_changes \"Block Changes\", i.consistent_changes \"Consistent "
               "Changes\",",
               "       s.machine \"Computer\", s.program \"Program\", s.logon_time \"Logon Time\"",
               "from   sys.v_$sess_io i, sys.v_$session s",
               "where  i.sid = s.sid",
               "order by 2"}),
        QStringLiteral(
            "Consistent changes: the number of times a database block had changes applied to it to "
            "give a consistent read of it as of an earlier time.\n\n"
            "Consistent gets: the number of blocks read in consistent mode, as of the start of the "
            "query.\n\n"
            "Block gets: the number of blocks read in current mode, as they are now (for a "
            "change).")};
    // Reads one named statistic per session, with the largest disk sort counts first. The filter
    // on user# > 0 takes the place of the username test used by the other per-session items.
    items << CannedStatistic{
        QStringLiteral("Disk Sorts by Session"),
        lines({"select t.value \"Disk Sorts\", s.sid, s.username, s.Program, s.machine",
               "from   sys.v_$session s, sys.v_$sesstat t, sys.v_$statname sn",
               "where  s.sid = t.sid",
               "and    t.statistic# = sn.statistic#",
               "and    s.user# > 0",
               "and    sn.name = 'sorts (disk)'",
               "order by 1 desc"}),
        QStringLiteral("This query lists the number of disk sorts for each session. It should be "
                       "easy to see how "
                       "you can substitute the name of any statistic from sys.v_$sysstat to get a "
                       "multitude of "
                       "queries")};
    // Both inline views are single-row aggregates, so their cross join yields exactly one row. If
    // no 'free list' class row exists, the summed waits are null and the ratio is empty too.
    // Example: 20 waits over 10000 gets give 0.20.
    items << CannedStatistic{
        QStringLiteral("Free List Wait Ratio"),
        lines({"select round(100 * w.waits / decode(g.gets, 0, null, g.gets), 2) \"Free List Wait "
               "Ratio\"",
               "from  (select sum(count) waits from sys.V_$WAITSTAT where class = 'free list') w,",
               "      (select sum(value) gets from sys.V_$SYSSTAT",
               "       where name in ('db block gets', 'consistent gets')) g"}),
        QStringLiteral("The share of block requests that waited for a free list: 100 x free list "
                       "waits / (db block "
                       "gets + consistent gets).\n\nIt should be less than 1. Otherwise find the "
                       "tables that many "
                       "sessions insert into at once and recreate them with more FREELISTS.")};
    // The decode with two search values adds short and long table scans into one sum, while rows
    // retrieved come from a separate statistic. Order by 3 sorts by the combined scan count,
    // highest first.
    items << CannedStatistic{
        QStringLiteral("Full Table Scans by Session (all tables)"),
        lines(
            {"select s.username || '(' || s.sid || ')' \"User (Session)\", s.Program \"Program\",",
             "       sum(decode(sn.name, 'table scans (short tables)', t.value,",
             "                           'table scans (long tables)', t.value, 0)) \"Table "
             "Scans\",",
             "       sum(decode(sn.name, 'table scan rows gotten', t.value, 0)) \"Rows Retrieved\"",
             "from   sys.V_$session s, sys.V_$sesstat t, sys.v_$statname sn",
             "where  s.sid = t.sid",
             "and    t.statistic# = sn.statistic#",
             "and    s.username is not null",
             "group by s.username, s.sid, s.Program",
             "order by 3 desc"}),
        QStringLiteral(
            "This query lists the number of full table scans on any size table for each session.")};
    // Filters to the long-table statistic only, so each session yields at most one row and no
    // grouping is needed.
    items << CannedStatistic{
        QStringLiteral("Full Table Scans by Session (long tables)"),
        lines(
            {"select s.username || '(' || s.sid || ')' \"User (Session)\", s.Program \"Program\",",
             "       t.value \"Long Table Scans\"",
             "from   sys.V_$session s, sys.V_$sesstat t, sys.v_$statname sn",
             "where  s.sid = t.sid",
             "and    t.statistic# = sn.statistic#",
             "and    s.username is not null",
             "and    sn.name = 'table scans (long tables)'",
             "order by 3 desc"}),
        QStringLiteral(
            "This query lists the number of full table scans on long tables for each session.")};
    // Sums over every library cache row before dividing, and zero pins makes the ratio empty.
    // Example: 5 reloads over 2000 pins give 0.25.
    items << CannedStatistic{
        QStringLiteral("Library Cache Miss Ratio"),
        lines({"select round(100 * sum(Reloads) / decode(sum(Pins), 0, null, sum(Pins)), 2) "
               "\"* Library Cache Miss Ratio *\"",
               "from   sys.V_$Librarycache"}),
        QStringLiteral(
            "The library cache miss ratio is the share of executions (pins) that found their "
            "parsed "
            "statement or object aged out and had to load it again (reloads): 100 x Reloads / "
            "Pins.\n\n"
            "Ideally it is under 1%. Otherwise increase SHARED_POOL_SIZE, and OPEN_CURSORS so that "
            "sessions can keep their cursors open; use bind variables so that statements are "
            "shared.")};
    // Lists only latches that have a current holder, joined by latch address, with the ratio
    // guarded like the others.
    items << CannedStatistic{
        QStringLiteral("Latch Wait Ratios"),
        lines({"select h.pid \"Process ID\", n.name \"Latch Name\",",
               "       round(100 * l.misses / decode(l.gets, 0, null, l.gets), 2) \"***** Wait "
               "Ratio *****\"",
               "from   sys.v_$latchholder h, sys.v_$latchname n, sys.v_$latch l",
               "where  h.laddr = l.addr",
               "and    l.latch# = n.latch#"}),
        QStringLiteral(
            "Latches protect the instance's shared memory structures. This lists the processes "
            "holding "
            "a latch now, with the latch's wait ratio (100 x misses / gets). A process that keeps "
            "holding a latch with a high wait ratio points to a waiting event.")};
    // Starts from processes instead of holders. latchwait is compared with the hex text of the
    // latch address, so only processes waiting at that moment appear.
    items << CannedStatistic{QStringLiteral("Latch Wait Ratios with Process"),
                             lines({"select p.pid \"Process ID\", n.name \"Latch Name\",",
                                    "       round(100 * l.misses / decode(l.gets, 0, null, "
                                    "l.gets), 2) \"***** Wait Ratio *****\"",
                                    "from   sys.v_$process p, sys.v_$latchname n, sys.v_$latch l",
                                    "where  p.latchwait is not null",
                                    "and    p.latchwait = rawtohex(l.addr)",
                                    "and    l.latch# = n.latch#"}),
                             QStringLiteral("This shows the process waiting for a latch, the latch "
                                            "(held by another user) and its wait "
                                            "ratio.")};
    // max(bytes) per tablespace is the largest single free piece, which a next extent must fit in.
    // Segments in a tablespace with no free space rows have no match in the inline view, so the
    // join leaves them out. Example: a next extent of 1048576 bytes against a largest piece of
    // 524288 is listed.
    items << CannedStatistic{
        QStringLiteral("Next Extent Failure Detection (TS full)"),
        lines({"select s.tablespace_name \"Tablespace\", s.owner || '.' || s.segment_name "
               "\"Object\",",
               "       s.extents, s.next_extent \"Next\", f.available_bytes",
               "from   sys.dba_segments s,",
               "       (select tablespace_name, max(bytes) available_bytes",
               "        from sys.dba_free_space group by tablespace_name) f",
               "where  f.tablespace_name = s.tablespace_name",
               "and    s.next_extent > f.available_bytes",
               "order by 1, 2"}),
        QStringLiteral(
            "These objects cannot take their next extent: it is larger than the largest free piece "
            "of "
            "their tablespace. Their next insert that needs space will fail. If the tablespace's "
            "data "
            "files can extend automatically this may be harmless. This query can be slow.")};
    // The threshold leaves a margin of five: with max_extents 121, a segment is listed from 116
    // extents on. Segments of type 'CACHE' are excluded.
    items << CannedStatistic{
        QStringLiteral("Objects Almost Out of Extents"),
        lines({"select owner, segment_name, segment_type, tablespace_name, max_extents, extents "
               "total_extents",
               "from   sys.dba_segments",
               "where  segment_type <> 'CACHE'",
               "and    extents >= max_extents - 5",
               "order by 1, 2"}),
        QStringLiteral(
            "These objects are approaching their maximum number of extents (within 5). Raise "
            "MAXEXTENTS or rebuild them with larger extents before they fail to extend.")};
    // The one item with no filter or computation: it returns every column of the open cursor view.
    items << CannedStatistic{
        QStringLiteral("Open Cursors"),
        lines({"Select * from Sys.v_$OPEN_CURSOR"}),
        QStringLiteral("These are cursors that are currenly open in the database")};
    // The g view is one row joined to every wait class row. max(g.gets) is needed because g.gets
    // is not in the group by, and it returns that single value. Example: 30 undo header waits over
    // 10000 gets give 0.30, and zero gets give an empty ratio.
    items << CannedStatistic{QStringLiteral("Rollback Segment Contention Ratio"),
                             lines({"select w.class \"RBS Block Type\",",
                                    "       round(100 * sum(w.count) / decode(max(g.gets), 0, "
                                    "null, max(g.gets)), 2) \"Wait Ratio\"",
                                    "from   sys.V_$WAITSTAT w,",
                                    "      (select sum(value) gets from sys.v_$sysstat",
                                    "       where name in ('db block gets', 'consistent gets')) g",
                                    "where  w.class in ('system undo header', 'system undo block', "
                                    "'undo header', 'undo block')",
                                    "group by w.class"}),
                             QStringLiteral("The share of block requests that waited for each kind "
                                            "of rollback segment block: 100 x "
                                            "waits / (db block gets + consistent gets).\n\nEach "
                                            "ratio should be below 1. Otherwise add "
                                            "rollback segments: about one for every 4 concurrent "
                                            "transactions, in multiples of 4, not "
                                            "starting above 50.")};
    // Lists the named SGA areas as they stand, with no computation.
    items << CannedStatistic{
        QStringLiteral("SGA Statistics"),
        lines(
            {"select * from sys.v_$sgastat",
             "where  name in ('free memory', 'db_block_buffers', 'log_buffer', 'dictionary cache',",
             "                'sql area', 'library cache')"}),
        QStringLiteral(
            "FREE MEMORY is the unused part of the shared pool. If it stays excessive after the "
            "instance has run a while, reduce SHARED_POOL_SIZE. If it is low and performance is "
            "poor, "
            "increase SHARED_POOL_SIZE.")};
    // Returns the list by value, so callers get the items in the order appended above.
    return items;
}

} // namespace orvix::stats
