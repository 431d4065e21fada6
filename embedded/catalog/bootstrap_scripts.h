// SQL scripts run at instance creation: the dictionary views with their
// public synonyms and grants (as SYS), and SCOTT's demo schema.
#pragma once

#include <string>
#include <vector>

namespace orvixdb::cat {

const std::vector<std::string>& dictionaryViewScript();
const std::vector<std::string>& scottSchemaScript();

// Pieces shared by the view scripts: a condition true when the grantee
// column names the current user, PUBLIC or one of the user's roles; and the
// ALL_ views' visibility test on the OBJ$ alias "o".
std::string currentGrantees(const std::string& column);
// DECODE of OBJ$.TYPE# (alias "o") to the object type names.
const char* objectTypeDecode();
std::string canSeeObject();
void addSecurityViews(std::vector<std::string>& s);
void addStorageViews(std::vector<std::string>& s);
void addProgramViews(std::vector<std::string>& s);

}  // namespace orvixdb::cat
