#pragma once

// A fallback reason by its name in QCOMPARE.
#include "decoders/FastPath.h"

#include <QTest>

namespace vireska {

inline char* toString(Fallback reason)
{
    return qstrdup(FallbackName(reason));
}

} // namespace vireska
