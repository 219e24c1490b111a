#include "Managers/AboutBox.h"

#include <QtGlobal>

#ifndef TARN_VERSION
#error "TARN_VERSION comes from the build"
#endif

GrowString productNameAndVersion()
{
    return GrowString("Tarn ") + TARN_VERSION;
}

GrowString aboutBoxText()
{
    GrowString text = productNameAndVersion();
    text += "\n\nTarn is free software, given as it is, without any warranty.";
    text += "\n\nUV unwrapping uses the least squares conformal maps (LSCM) method of "
            "B. L\xC3\xA9vy, S. Petitjean, N. Ray and J. Maillot (2002).";
    text += GrowString("\n\nThis program uses the Qt toolkit ") + qVersion() +
            ", used under the GNU Lesser General Public License version 3.";
    return text;
}
