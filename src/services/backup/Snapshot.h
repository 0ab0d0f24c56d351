#pragma once
// Internal to services/backup: the restore keeps the live pair as it stands.
#include "services/Backup.h"

namespace BackupSnapshot {
// The live pair copied to destination (a new name in Back/) as one snapshot, without
// the check a backup over an older one gets: a damaged file is kept as it is.
bool keepLivePair(const QString& programFolder, const QString& destination, QString* error, const Backup::Yield& yield);
}
