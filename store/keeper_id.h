#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Each data directory's own id: six lowercase letters, made at random (libsodium) the first time it is needed and
// kept in KEEPER_ID_NAME beside "agree.dat". A book in a folder a sync tool keeps the same on two machines has one
// folder of earlier books for both: the id in each earlier book's name tells which machine kept it, so that each
// keeps and prunes only its own.

inline constexpr qsizetype KEEPER_ID_LENGTH = 6;

// Whether id is one (six lowercase letters).
bool isKeeperId(QByteArrayView id);

// The id of directory; empty when it has none (yet), or its file holds none. Earlier books are then named without
// an id, which count as this machine's anyway. Read by every change; made only by makeKeeperId.
QByteArray keeperIdOf(const QString& directory);

// The id of directory, made and kept when there is none yet (or the file holds no id), as the program starts.
// Empty when it can be neither read nor kept.
QByteArray makeKeeperId(const QString& directory);
