#pragma once

#include "store/store_result.h"

#include <QByteArrayView>
#include <QString>

#include <vector>

// Replaces directory + targetName by the pieces, written one after the other, in one step: writes a complete copy under
// directory + tempName (a fresh file, mode 0600), checks every write, flushes it to disk, gives it the target's mode
// when the target exists, renames it over the target and flushes the directory. The target holds either its old bytes
// or the new ones at every moment. On failure the copy is removed; an "address.txt" that is not a file of ours (a
// directory) stays.
StoreStatus replaceFileAtomically(const QString& directory, const QString& tempName, const QString& targetName,
                                  const std::vector<QByteArrayView>& pieces);
