// The PL/SQL engine of the embedded instance.
#pragma once

namespace orvixdb::plsql {

// Registers the engine as the SQL front end's compiler of anonymous blocks.
// Called once the instance library starts a session; calling it again is harmless.
void install();

}  // namespace orvixdb::plsql
