// CDEF$.TYPE#: what kind of constraint a CON$/CDEF$ row records. The
// catalog stores and reads these; the SQL layer decides them from the
// statement and enforces them.
#pragma once

namespace orvixdb::cat {

enum ConstraintType : int {
    kConCheck = 1,  // CHECK (condition)
    kConPrimaryKey = 2,
    kConUnique = 3,
    kConReferential = 4,   // FOREIGN KEY ... REFERENCES
    kConViewCheck = 5,     // a view's WITH CHECK OPTION
    kConViewReadOnly = 6,  // a view's WITH READ ONLY
    kConNotNull = 7,       // shown as a check "col IS NOT NULL"
};

}  // namespace orvixdb::cat
