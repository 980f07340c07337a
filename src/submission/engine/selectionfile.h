#pragma once

#include "data/selectionblock.h"

#include <QString>

namespace vt {

// Reads a selection file ("*.suc", "aktuell.suc") for applying it. A file
// that is not exactly one block, or whose slots are not all either empty
// (every byte zero) or a positive service number with a tick byte of 0 or 1
// and zero padding, is Invalid and *block stays untouched.
SelectionFileStatus ReadSelectionFile(const QString &path, SelectionBlock *block);

// Replaces the file with the block (atomically); false when it cannot be
// written, and the previous file stays.
bool WriteSelectionFile(const QString &path, const SelectionBlock &block);

// The same check on bytes already read.
bool IsValidSelectionBlock(const QByteArray &bytes);

} // namespace vt
