#include "base_tables.h"

#include <sstream>

namespace orvixdb::cat {

namespace {

// Column lists in a compact notation: NAME TYPE [NN], where TYPE is N
// (NUMBER), N(p,s), V<len> (VARCHAR2), C<len> (CHAR), D (DATE), L (LONG),
// R<len> (RAW).
BaseTable table(const std::string& name, const std::string& layout, std::vector<std::string> indexes = {}) {
    BaseTable t{name, {}, std::move(indexes)};
    std::stringstream in(layout);
    std::string item;
    while (std::getline(in, item, ',')) {
        std::stringstream words(item);
        std::string col, type, nn;
        words >> col >> type >> nn;
        BaseColumn c{col, 2, 22, -1, -1, nn == "NN"};
        switch (type[0]) {
            case 'N':
                if (type.size() > 1) {
                    c.precision = std::stoi(type.substr(2));
                    auto comma = type.find(';');
                    c.scale = comma == std::string::npos ? 0 : std::stoi(type.substr(comma + 1));
                }
                break;
            case 'V': c.type = 1; c.length = std::stoi(type.substr(1)); break;
            case 'C': c.type = 96; c.length = std::stoi(type.substr(1)); break;
            case 'D': c.type = 12; c.length = 7; break;
            case 'L': c.type = 8; c.length = 0; break;
            case 'R': c.type = 23; c.length = std::stoi(type.substr(1)); break;
        }
        t.cols.push_back(c);
    }
    return t;
}

}  // namespace

const std::vector<BaseTable>& baseTables() {
    static const std::vector<BaseTable> tables = {
        table("PROPS$", "NAME V30 NN, VALUE$ V4000, COMMENT$ V4000", {"NAME"}),
        table("USER$",
              "USER# N NN, NAME V30 NN, TYPE# N NN, PASSWORD V30, DATATS# N NN, TEMPTS# N NN, CTIME D NN, "
              "PTIME D, EXPTIME D, LTIME D, RESOURCE$ N NN, AUDIT$ V38, DEFROLE N NN, DEFGRP# N, DEFGRP_SEQ# N, "
              "SPARE V30, ASTATUS N NN, LCOUNT N NN, DEFSCHCLASS V30, EXT_USERNAME V4000",
              {"USER#", "NAME"}),
        table("OBJ$",
              "OBJ# N NN, DATAOBJ# N, OWNER# N NN, NAME V30 NN, NAMESPACE N NN, SUBNAME V30, TYPE# N NN, "
              "CTIME D NN, MTIME D NN, STIME D NN, STATUS N NN, REMOTEOWNER V30, LINKNAME V128, FLAGS N, OID$ R16",
              {"OBJ#", "OWNER#,NAME"}),
        table("TAB$",
              "OBJ# N NN, DATAOBJ# N, TS# N NN, FILE# N NN, BLOCK# N NN, BOBJ# N, TAB# N, COLS N NN, CLUCOLS N, "
              "PCTFREE$ N NN, PCTUSED$ N NN, INITRANS N NN, MAXTRANS N NN, FLAGS N NN, AUDIT$ V38, ROWCNT N, "
              "BLKCNT N, EMPCNT N, AVGSPC N, CHNCNT N, AVGRLN N, AVGSPC_FLB N, FLBCNT N, ANALYZETIME D, "
              "SAMPLESIZE N, DEGREE N, INSTANCES N, INTCOLS N NN, KERNELCOLS N NN, PROPERTY N NN",
              {"OBJ#"}),
        table("COL$",
              "OBJ# N NN, COL# N NN, SEGCOL# N NN, SEGCOLLENGTH N NN, OFFSET N NN, NAME V30 NN, TYPE# N NN, "
              "LENGTH N NN, FIXEDSTORAGE N NN, PRECISION# N, SCALE N, NULL$ N NN, DEFLENGTH N, DEFAULT$ L, "
              "INTCOL# N NN, PROPERTY N NN, CHARSETID N, CHARSETFORM N, SPARE1 N, SPARE2 N",
              {"OBJ#,COL#"}),
        table("IND$",
              "OBJ# N NN, DATAOBJ# N, TS# N NN, FILE# N NN, BLOCK# N NN, BO# N NN, INDMETHOD# N NN, COLS N NN, "
              "PCTFREE$ N NN, INITRANS N NN, MAXTRANS N NN, PCTTHRES$ N, TYPE# N NN, FLAGS N NN, PROPERTY N NN, "
              "BLEVEL N, LEAFCNT N, DISTKEY N, LBLKKEY N, DBLKKEY N, CLUFAC N, ANALYZETIME D, SAMPLESIZE N, "
              "ROWCNT N, INTCOLS N NN, DEGREE N, INSTANCES N",
              {"OBJ#", "BO#"}),
        table("ICOL$",
              "OBJ# N NN, BO# N NN, COL# N NN, POS# N NN, SEGCOL# N NN, SEGCOLLENGTH N NN, OFFSET N NN, "
              "INTCOL# N NN, SPARE1 N, SPARE2 N",
              {"OBJ#", "BO#"}),
        table("CON$", "OWNER# N NN, NAME V30 NN, CON# N NN, SPARE1 N", {"CON#", "OWNER#,NAME"}),
        table("CDEF$",
              "CON# N NN, OBJ# N NN, COLS N, TYPE# N NN, ROBJ# N, RCON# N, RRULES V3, MATCH# N, REFACT N, "
              "ENABLED N, CONDLENGTH N, CONDITION L, INTCOLS N, MTIME D, DEFER N",
              {"CON#", "OBJ#", "ROBJ#"}),
        table("CCOL$", "CON# N NN, OBJ# N NN, COL# N NN, POS# N, INTCOL# N NN", {"CON#"}),
        table("COM$", "OBJ# N NN, COL# N, COMMENT$ V4000", {"OBJ#"}),
        table("SEQ$",
              "OBJ# N NN, INCREMENT$ N NN, MINVALUE N, MAXVALUE N, CYCLE# N NN, ORDER$ N NN, CACHE N NN, "
              "HIGHWATER N NN, AUDIT$ V38, FLAGS N",
              {"OBJ#"}),
        table("SYN$", "OBJ# N NN, NODE V128, OWNER V30, NAME V30 NN", {"OBJ#"}),
        table("VIEW$",
              "OBJ# N NN, AUDIT$ V38, COLS N NN, INTCOLS N, PROPERTY N, FLAGS N, TEXTLENGTH N, TEXT L",
              {"OBJ#"}),
        table("TS$",
              "TS# N NN, NAME V30 NN, OWNER# N NN, ONLINE$ N NN, CONTENTS$ N NN, UNDOFILE# N, UNDOBLOCK# N, "
              "BLOCKSIZE N NN, INC# N NN, SCNWRP N, SCNBAS N, DFLMINEXT N NN, DFLMAXEXT N NN, DFLINIT N NN, "
              "DFLINCR N NN, DFLMINLEN N NN, DFLEXTPCT N NN, DFLOGGING N NN, AFFSTRENGTH N NN, BITMAPPED N NN, "
              "PLUGGED N NN, DIRECTALLOWED N NN, FLAGS N NN, PITRSCNWRP N, PITRSCNBAS N"),
        table("FILE$",
              "FILE# N NN, STATUS$ N NN, BLOCKS N NN, TS# N, RELFILE# N, MAXEXTEND N, INC N, CRSCNWRP N, "
              "CRSCNBAS N"),
        table("SEG$",
              "FILE# N NN, BLOCK# N NN, TYPE# N NN, TS# N NN, BLOCKS N NN, EXTENTS N NN, INIEXTS N NN, "
              "MINEXTS N NN, MAXEXTS N NN, EXTSIZE N NN, EXTPCT N NN, USER# N NN, LISTS N, GROUPS N, "
              "BITMAPRANGES N NN, CACHEHINT N NN, SCANHINT N NN, HWMINCR N NN, SPARE1 N, SPARE2 N",
              {"HWMINCR", "FILE#,BLOCK#"}),
        table("UET$", "SEGFILE# N NN, SEGBLOCK# N NN, EXT# N NN, TS# N NN, FILE# N NN, BLOCK# N NN, LENGTH N NN",
              {"SEGFILE#,SEGBLOCK#", "TS#"}),
        table("FET$", "TS# N NN, FILE# N NN, BLOCK# N NN, LENGTH N NN", {"FILE#,BLOCK#", "TS#"}),
        table("FILENAME$", "FILE# N NN, NAME V513 NN", {"FILE#"}),
        // Data files taken offline on their own (ALTER DATABASE DATAFILE ... OFFLINE).
        table("FILESTATE$", "FILE# N NN, OFFLINE N NN", {"FILE#"}),
        table("SYSAUTH$", "GRANTEE# N NN, PRIVILEGE# N NN, SEQUENCE# N NN, OPTION$ N", {"GRANTEE#"}),
        table("OBJAUTH$",
              "OBJ# N NN, GRANTOR# N NN, GRANTEE# N NN, PRIVILEGE# N NN, SEQUENCE# N NN, PARENT R16, OPTION$ N, "
              "COL# N",
              {"OBJ#", "GRANTEE#"}),
        table("HIST_HEAD$",
              "OBJ# N NN, COL# N NN, BUCKET_CNT N NN, ROW_CNT N NN, CACHE_CNT N, NULL_CNT N, TIMESTAMP# D, "
              "SAMPLE_SIZE N, MINIMUM N, MAXIMUM N, DISTCNT N, LOWVAL R32, HIVAL R32, DENSITY N, INTCOL# N NN, "
              "SPARE1 N, SPARE2 N, AVGCLN N",
              {"OBJ#,INTCOL#"}),
        table("SOURCE$", "OBJ# N NN, LINE N NN, SOURCE V4000", {"OBJ#"}),
        table("ERROR$", "OBJ# N NN, SEQUENCE# N NN, LINE N NN, POSITION# N NN, TEXTLENGTH N NN, TEXT V4000 NN",
              {"OBJ#"}),
        // Object types: TYPE$ and ATTRIBUTE$ rows are keyed by the type's
        // OID (OBJ$.OID$); an attribute's TYPE# is COL$'s type code.
        table("TYPE$",
              "TOID R16 NN, VERSION# N NN, TYPECODE N NN, PROPERTIES N NN, ATTRIBUTES N NN, METHODS N NN, "
              "HIDDENMETHODS N NN, SUPERTYPES N NN, SUBTYPES N NN",
              {"TOID"}),
        table("ATTRIBUTE$",
              "TOID R16 NN, VERSION# N NN, NAME V30 NN, ATTRIBUTE# N NN, TYPE# N NN, LENGTH N, PRECISION# N, "
              "SCALE N, PROPERTIES N NN, CHARSETID N, CHARSETFORM N",
              {"TOID"}),
        table("DEPENDENCY$",
              "D_OBJ# N NN, D_TIMESTAMP D, ORDER# N NN, P_OBJ# N NN, P_TIMESTAMP D, D_OWNER# N, PROPERTY N NN",
              {"D_OBJ#", "P_OBJ#"}),
        table("TRIGGER$",
              "OBJ# N NN, TYPE# N NN, UPDATE$ N NN, INSERT$ N NN, DELETE$ N NN, BASEOBJECT N, REFOLDNAME V30, "
              "REFNEWNAME V30, DEFINITION V2000, WHENCLAUSE V4000, ACTION# L, ACTIONSIZE N, ENABLED N, PROPERTY N, "
              "SYS_EVTS N, NTTRIGCOL N, NTTRIGATT N, REFPRTNAME V30, ACTIONLINENO N",
              {"OBJ#", "BASEOBJECT"}),
        table("TRIGGERCOL$", "OBJ# N NN, COL# N NN, TYPE# N NN, POSITION# N, INTCOL# N NN", {"OBJ#"}),
        table("LINK$",
              "OWNER# N NN, NAME V128 NN, CTIME D NN, HOST V2000, USERID V30, PASSWORD V30, FLAG N, AUTHUSR V30, "
              "AUTHPWD V30"),
        table("UNDO$",
              "US# N NN, NAME V30 NN, USER# N NN, FILE# N NN, BLOCK# N NN, SCNBAS N, SCNWRP N, XACTSQN N, "
              "UNDOSQN N, INST# N, STATUS$ N NN, TS# N, UGRP# N, KEEP N, OPTIMAL N, FLAGS N"),
        table("LIBRARY$", "OBJ# N NN, FILESPEC V2000, PROPERTY N, AUDIT$ V38", {"OBJ#"}),
        table("ARGUMENT$",
              "OBJ# N NN, PROCEDURE$ V30, OVERLOAD# N NN, POSITION# N NN, SEQUENCE# N NN, LEVEL# N NN, ARGUMENT V30, "
              "TYPE# N NN, CHARSETID N, CHARSETFORM N, DEFAULT# N, IN_OUT N, PROPERTIES N, LENGTH N, PRECISION# N, "
              "SCALE N, RADIX N, DEFLENGTH N, DEFAULT$ L, TYPE_OWNER V30, TYPE_NAME V30, TYPE_SUBNAME V30, "
              "TYPE_LINKNAME V128, PLS_TYPE V30",
              {"OBJ#"}),
        table("PARTOBJ$",
              "OBJ# N NN, PARTTYPE N NN, PARTCNT N NN, PARTKEYCOLS N NN, FLAGS N, DEFTS# N, DEFPCTFREE N NN, "
              "DEFPCTUSED N, DEFPCTTHRES N, DEFINITRANS N NN, DEFMAXTRANS N NN, DEFLISTS N NN, DEFGROUPS N NN, "
              "DEFLOGGING N NN, SPARE1 N, SPARE2 N, SPARE3 N, DEFINCLCOL N",
              {"OBJ#"}),
        table("TABPART$",
              "OBJ# N NN, DATAOBJ# N, BO# N NN, PART# N NN, HIBOUNDLEN N NN, HIBOUNDVAL L, TS# N NN, FILE# N NN, "
              "BLOCK# N NN, PCTFREE$ N NN, PCTUSED$ N NN, INITRANS N NN, MAXTRANS N NN, FLAGS N NN, ANALYZETIME D, "
              "SAMPLESIZE N, ROWCNT N, BLKCNT N, EMPCNT N, AVGSPC N, CHNCNT N, AVGRLN N",
              {"OBJ#", "BO#"}),
        table("PARTCOL$", "OBJ# N NN, INTCOL# N NN, COL# N NN, POS# N NN, SPARE1 N", {"OBJ#"}),
        table("JOB$",
              "JOB N NN, LOWNER V30 NN, POWNER V30 NN, COWNER V30 NN, LAST_DATE D, THIS_DATE D, NEXT_DATE D NN, "
              "TOTAL N NN, INTERVAL# V200 NN, FAILURES N, FLAG N NN, WHAT V4000, NLSENV V4000, ENV R32, FIELD1 N",
              {"JOB"}),
        table("SYSTEM_PRIVILEGE_MAP", "PRIVILEGE N NN, NAME V40 NN, PROPERTY N NN"),
        table("TABLE_PRIVILEGE_MAP", "PRIVILEGE N NN, NAME V40 NN"),
        table("DEFROLE$", "USER# N NN, ROLE# N NN", {"USER#"}),
        table("TSQ$",
              "TS# N NN, USER# N NN, GRANTOR# N NN, BLOCKS N NN, MAXBLOCKS N, PRIV1 N NN, PRIV2 N NN, PRIV3 N NN",
              {"USER#"}),
        table("PROFNAME$", "PROFILE# N NN, NAME V30 NN"),
        table("PROFILE$", "PROFILE# N NN, RESOURCE# N NN, TYPE# N NN, LIMIT# N NN", {"PROFILE#"}),
        table("RESOURCE_MAP", "RESOURCE# N NN, TYPE# N NN, NAME V32 NN"),
        table("DUAL", "DUMMY V1"),
        // Snapshots (read-only copies of remote tables): FLAG bits 1 can use
        // log, 2 updatable, 16 rowid refresh, 32 primary-key refresh, 64
        // prebuilt; AUTO_FAST the refresh type (F, C, ?, N); REFMODE 0 demand,
        // 1 commit, 2 never; STATUS 0 valid, 1 invalid, 2 unknown.
        table("SNAP$",
              "SOWNER V30 NN, VNAME V30 NN, TNAME V30 NN, MVIEW V30, MOWNER V30, MASTER V30, MLINK V128, FLAG N, "
              "SNAPTIME D, ERROR# N, FR_OPS V10, CR_OPS V10, AUTO_FAST V8, AUTO_FUN V200, AUTO_DATE D, REFGROUP N, "
              "USTRG V30, USLOG V30, QUERY_TXT L, MAS_ROLL_SEG V30, STATUS N, REFMODE N",
              {"SOWNER,VNAME"}),
    };
    return tables;
}

}  // namespace orvixdb::cat
