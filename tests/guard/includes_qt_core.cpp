// Must not compile in the picture core: it is Qt-free.
#include <QString>

QString Probe()
{
    return {};
}
