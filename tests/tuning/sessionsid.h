#pragma once
// The SID of a test's session, looked up through a session that may read
// V$SESSION (the session itself may not).

#include "orvix/access/oraclequery.h"
#include "orvix/access/oraclesession.h"

namespace tuningtest {

inline qint64 sidOf(orvix::TOracleSession &session, orvix::TOracleSession &dba)
{
    orvix::TOracleQuery own;
    own.setSession(&session);
    own.SQL = QStringList{QStringLiteral("select userenv('SESSIONID') from dual")};
    own.Execute();
    const QString audsid = own.FieldAsString(0);
    own.Close();
    orvix::TOracleQuery q;
    q.setSession(&dba);
    q.SQL = QStringList{QStringLiteral("select sid from sys.v_$session where audsid = :a")};
    q.DeclareVariable(QStringLiteral("a"), orvix::otFloat);
    q.SetVariable(QStringLiteral("a"), audsid.toDouble());
    q.Execute();
    return q.Eof() ? -1 : q.Field(0).toLongLong();
}

} // namespace tuningtest
