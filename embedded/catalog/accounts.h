// User accounts as logons see them: finding a user, checking a password,
// counting failed logons and locking, and the password hash kept in
// USER$.PASSWORD.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct sqlite3;

namespace orvixdb::cat {

struct UserAccount {
    int64_t userId = 0;
    std::string name;       // upper case
    bool external = false;  // IDENTIFIED EXTERNALLY
    bool locked = false;    // ORA-28000
    bool expired = false;   // ORA-28001
    bool inGrace = false;   // ORA-28002 warning; graceDays tells how long
    int graceDays = 0;
    bool mayCreateSession = true;  // holds CREATE SESSION (ORA-01045 otherwise)
    int64_t sessionLimit = 0;      // the profile's SESSIONS_PER_USER, 0 when unlimited (ORA-02391)
    bool timedLockOver = false;    // locked by failed logons, and PASSWORD_LOCK_TIME has passed
    int64_t failedLogons = 0;      // consecutive failed logons so far (USER$.LCOUNT)
    std::string passwordHash;      // USER$.PASSWORD as stored
};

// Looks a user up by name (exact, upper-cased by the caller when unquoted).
std::optional<UserAccount> findUser(sqlite3* db, const std::string& name);

// True when password matches the user's password, in any case.
bool checkPassword(sqlite3* db, int64_t userId, const std::string& password);

// Logons keep the profile's FAILED_LOGIN_ATTEMPTS and PASSWORD_LOCK_TIME.
// Both write USER$ at once through db, in a transaction of their own that
// commits whatever the other sessions of the instance (in this process or
// another) have pending; db must not be inside a transaction. When the
// write lock cannot be had (db's busy handler gives up) the count is left
// as it is.
//
// A wrong password: counts it and, when the count reaches the limit, locks
// the account (LOCKED(TIMED), LOCK_DATE now). True when it locked it.
bool noteFailedLogon(sqlite3* db, int64_t userId);
// A logon that got in with password: clears the count and a timed lock
// whose time is over, and replaces a hash stored before passwords ignored
// case by today's.
void noteSuccessfulLogon(sqlite3* db, const UserAccount& account, const std::string& password);

// Sets a new password and clears the expired state.
void setPassword(sqlite3* db, int64_t userId, const std::string& password);

// Password hashing as stored in USER$.PASSWORD (16 hex digits). Passwords
// are not case sensitive: the hash is made from the upper-cased password.
std::string passwordHash(const std::string& user, const std::string& password);

// True when password is the one stored hash was made from. Instance files
// written before passwords ignored case hold hashes of the password as it
// was typed; those match that exact text too.
bool passwordMatches(const std::string& user, const std::string& password, const std::string& hash);

}  // namespace orvixdb::cat
