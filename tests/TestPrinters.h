#pragma once

// Readable failure messages for our value types in QCOMPARE.
#include "picture/Color.h"

#include <QTest>

namespace vireska {

inline QByteArray Describe(Color c)
{
    return QByteArray("rgb(") + QByteArray::number(c.r) + ", " + QByteArray::number(c.g) + ", " +
           QByteArray::number(c.b) + ")";
}

inline char* toString(Color c)
{
    return qstrdup(Describe(c).constData());
}

} // namespace vireska
