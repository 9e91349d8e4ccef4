// Must not compile in a layer without widgets.
#include <QWidget>

QWidget* Probe()
{
    return nullptr;
}
