#pragma once

#include <string>

#include "daoengine/DaoError.h"

namespace dao::detail {

// The engine's repair of one database file (see DBEngine::RepairDatabase).
DaoError repairFile(const std::string& path);

// The engine's check before a database is handed out (see DBEngine::OpenDatabase).
DaoError checkBeforeOpen(const std::string& path);

}  // namespace dao::detail
