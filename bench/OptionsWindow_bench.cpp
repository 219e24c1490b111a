// Filling an options window from a group of 30 items (ints, floats, check boxes and
// choices: the fields of a large tool's options), as every opening and every change of
// tool does (target: under 20 ms). The old fields of the previous filling are deleted
// outside the timing, as the event loop does between two fillings.
#include "Base/OptionsValue.h"
#include "Base/PrefGroup.h"
#include "QtWindows/qnCustomizedDialog.h"

#include "BenchWidgets.h"

#include <QApplication>
#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

void fillThirtyItems(benchmark::State& state)
{
    if (!haveWidgetApplication(state))
        return;
    PrefGroup group(GrowString("Big Options"), 100900);
    GrowArray<GrowString> names;
    names.append(GrowString("One"));
    names.append(GrowString("Two"));
    names.append(GrowString("Three"));
    for (int i = 0; i < 10; i++) {
        OptionsValue* count = new OptionsValue(i, GrowString("Count ") + i);
        count->setMinimum(0);
        count->setMaximum(100);
        group.addItem(count);
        OptionsValue* size = new OptionsValue(0.5 * i, GrowString("Size ") + i);
        size->setRelativeStep(0.1f);
        size->setUsesUnits(true);
        group.addItem(size);
    }
    for (int i = 0; i < 5; i++) {
        group.addItem(new OptionsValue(i % 2 == 0, GrowString("Flag ") + i));
        group.addItem(new OptionsValue(i % 3, names, GrowString("Mode ") + i));
    }
    for (int i = 0; i < group.itemCount(); i++)
        group.item(i)->setVisible(true);
    {
        qnCustomizedDialog dialog(nullptr, GrowString("Tool Properties"), nullptr, false);
        for (auto _ : state) {
            dialog.fillFromGroup(&group, true);
            state.PauseTiming();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            state.ResumeTiming();
        }
        dialog.clearFields();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    group.deleteItems();
}
BENCHMARK(fillThirtyItems)->Unit(benchmark::kMillisecond);

} // namespace
