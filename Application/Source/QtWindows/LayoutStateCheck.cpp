#include "QtWindows/LayoutStateCheck.h"

#include <QByteArray>
#include <QDataStream>

namespace {

// The markers of the saved layout (they head its sections and records).
const qint32 versionMarker = 0xff;
const quint8 dockAreasMarker = 0xfd;
const quint8 floatingTabsMarker = 0xf9;
const quint8 toolBarsMarker = 0xfe;
const quint8 toolBarsMarkerEx = 0xfc;
const quint8 sequenceMarker = 0xfc;
const quint8 tabMarker = 0xfa;
const quint8 widgetMarker = 0xfb;

const int areaCount = 4;           // left, right, top, bottom
const int maxNesting = 16;         // real layouts nest two or three levels
const qint32 maxExtent = 1 << 24;  // a pixel position or size; larger is nobody's screen

class LayoutReader {
public:
    explicit LayoutReader(const QByteArray& bytes) : stream(bytes) {}

    bool ok() const { return stream.status() == QDataStream::Ok; }
    bool atEnd() const { return stream.atEnd(); }

    bool byte(quint8* value)
    {
        stream >> *value;
        return ok();
    }
    bool integer(qint32* value)
    {
        stream >> *value;
        return ok();
    }
    bool integers(int n)
    {
        qint32 ignored;
        for (int i = 0; i < n; i++)
            if (!integer(&ignored))
                return false;
        return true;
    }
    bool extent(qint32 low)
    {
        qint32 value;
        return integer(&value) && value >= low && value <= maxExtent;
    }
    bool count(qint32* value) { return integer(value) && *value >= 0; }
    // A QString: its byte length (all ones for a null string), then UTF-16 units.
    bool text()
    {
        quint32 bytes;
        stream >> bytes;
        if (!ok())
            return false;
        if (bytes == 0xffffffffu || bytes == 0)
            return true;
        if (bytes % 2 != 0 || bytes > remaining())
            return false;
        return stream.skipRawData(int(bytes)) == int(bytes);
    }

    // One dock area's record: a tab group or a sequence of widgets and nested records.
    bool dockInfo(int depth)
    {
        if (depth > maxNesting)
            return false;
        quint8 marker, orientation;
        if (!byte(&marker) || (marker != tabMarker && marker != sequenceMarker))
            return false;
        qint32 current;
        if (marker == tabMarker && (!integer(&current) || current < -1))
            return false;
        if (!byte(&orientation) || (orientation != Qt::Horizontal && orientation != Qt::Vertical))
            return false;
        qint32 items;
        if (!count(&items))
            return false;
        for (qint32 i = 0; i < items; i++) {
            quint8 kind, flags;
            if (!byte(&kind))
                return false;
            if (kind == widgetMarker) {
                // Name, flags, then either a floating geometry or position and size
                // followed by two sizes Qt ignores.
                if (!text() || !byte(&flags) || !integers(4))
                    return false;
            } else if (kind == sequenceMarker) {
                if (!extent(-1) || !extent(-1) || !integers(2) || !dockInfo(depth + 1))
                    return false;
            } else {
                return false;
            }
        }
        return ok();
    }

    bool dockAreas()
    {
        qint32 areas;
        if (!count(&areas) || areas > areaCount)
            return false;
        for (qint32 i = 0; i < areas; i++) {
            qint32 area;
            if (!integer(&area) || area < 0 || area >= areaCount || !integers(2) || !dockInfo(0))
                return false;
        }
        // The central widget's size, then the owner of each corner.
        if (!integers(2))
            return false;
        for (int corner = 0; corner < 4; corner++) {
            qint32 owner;
            if (!integer(&owner))
                return false;
            if (owner != Qt::LeftDockWidgetArea && owner != Qt::RightDockWidgetArea &&
                owner != Qt::TopDockWidgetArea && owner != Qt::BottomDockWidgetArea)
                return false;
        }
        return true;
    }

    bool floatingTabs() { return integers(4) && dockInfo(0); }

    bool toolBars(bool withGeometry)
    {
        qint32 lines;
        if (!count(&lines))
            return false;
        for (qint32 line = 0; line < lines; line++) {
            qint32 area, bars;
            if (!integer(&area) || area < 0 || area >= areaCount || !count(&bars))
                return false;
            for (qint32 bar = 0; bar < bars; bar++) {
                // Name, shown and orientation bits, position, preferred size, packed geometry.
                quint8 shown;
                if (!text() || !byte(&shown) || !extent(-1) || !extent(-1) || !integers(withGeometry ? 2 : 1))
                    return false;
            }
        }
        return true;
    }

private:
    quint32 remaining() const
    {
        const QIODevice* device = stream.device();
        return quint32(device->size() - device->pos());
    }

    QDataStream stream;
};

} // namespace

bool isReadableLayoutState(const QByteArray& state, int version)
{
    if (state.isEmpty())
        return false;
    LayoutReader reader(state);
    qint32 marker, savedVersion;
    if (!reader.integer(&marker) || marker != versionMarker || !reader.integer(&savedVersion) ||
        savedVersion != version)
        return false;
    // saveState writes the dock areas, then any floating tab groups, then the toolbars. A
    // state without a section would clear it: a cut file must not take the toolbar away.
    quint8 section;
    if (!reader.byte(&section) || section != dockAreasMarker || !reader.dockAreas())
        return false;
    if (!reader.byte(&section))
        return false;
    while (section == floatingTabsMarker) {
        if (!reader.floatingTabs() || !reader.byte(&section))
            return false;
    }
    if (section != toolBarsMarker && section != toolBarsMarkerEx)
        return false;
    if (!reader.toolBars(section == toolBarsMarkerEx) || !reader.atEnd())
        return false;
    return reader.ok();
}
