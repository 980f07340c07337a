#pragma once

#include "data/selectionblock.h"

#include <QString>

namespace vt {

// Reads a selection file ("*.suc", "aktuell.suc") for applying it. A file
// that is not exactly one block, or whose slots are not all either empty
// (every byte zero) or a positive service number with a tick byte of 0 or 1
// and zero padding, is Invalid and *block stays untouched. For Unreadable,
// *why (when given) names the file and says why it could not be read.
SelectionFileStatus ReadSelectionFile(const QString &path, SelectionBlock *block, QString *why = nullptr);

// Replaces the file with the block (atomically); false when it cannot be
// written, and the previous file stays. *error (when given) then names the
// file and the writer's reason.
bool WriteSelectionFile(const QString &path, const SelectionBlock &block, QString *error = nullptr);

// The same check on bytes already read.
bool IsValidSelectionBlock(const QByteArray &bytes);

} // namespace vt
