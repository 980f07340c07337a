/*
 * Creates the one storage object when instance() is first called.
 */
#include "common/dmstorage.h"

namespace vt {

TdmStorage &TdmStorage::instance()
{
    static TdmStorage storage;
    return storage;
}

TdmStorage::TdmStorage()
    : m_global(QStringLiteral("global"))
{
}

} // namespace vt
