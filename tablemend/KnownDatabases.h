// Which files of the folder are the workstation databases the tool looks after.
#pragma once

#include <QString>

namespace tablemend {

// Whether a file of the program's folder is one of the workstation databases
// the tool looks after; names are compared without regard to case.
bool isKnownDatabase(const QString& fileName);

// The name under which `fileName` exists in `folder`, matched without regard
// to case as the workstation's own file system does (the exact spelling wins).
// Empty when there is none.
QString findInFolder(const QString& folder, const QString& fileName);

}  // namespace tablemend
