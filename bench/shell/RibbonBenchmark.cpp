// One ribbon tab of 30 groups and 150 buttons (a large one and four small ones per group, a
// labeled combo box in every third group) laid out at widths from 1,900 down to 600 pixels
// and back, as a user narrowing and widening the main window does.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QIcon>
#include <QLayout>
#include <QPixmap>

#include <benchmark/benchmark.h>

#include "common/GuiBenchmarkMain.h"

#include "ribbon/Ribbon.h"
#include "ribbon/RibbonGroup.h"

namespace {

QIcon MakeIcon(bool large)
{
    QIcon icon;
    QPixmap small(16, 16);
    small.fill(Qt::darkCyan);
    icon.addPixmap(small);
    if (large) {
        QPixmap big(32, 32);
        big.fill(Qt::darkCyan);
        icon.addPixmap(big);
    }
    return icon;
}

void BM_RibbonResize(benchmark::State& state)
{
    mw::ribbon::Ribbon ribbon;
    mw::ribbon::RibbonTab* tab = ribbon.AddTab(QStringLiteral("home"), QStringLiteral("Home"));
    for (int g = 0; g < 30; ++g) {
        auto* group = tab->AddGroup(QStringLiteral("group%1").arg(g), QStringLiteral("Group %1").arg(g), false);
        group->AddAction(new QAction(MakeIcon(true), QStringLiteral("Large %1").arg(g), group), -1);
        for (int b = 0; b < 4; ++b) {
            group->AddAction(new QAction(MakeIcon(false), QStringLiteral("Command %1.%2").arg(g).arg(b), group), -1);
        }
        if (g % 3 == 0) {
            auto* editor = new QComboBox;
            editor->addItem(QStringLiteral("Planned"));
            group->AddLabeledWidget(MakeIcon(false), QStringLiteral("Status:"), editor, -1);
        }
    }
    ribbon.resize(1900, 140);
    ribbon.show();
    QApplication::processEvents();

    constexpr int kSteps = 200;
    int step = 0;
    for (auto _ : state) {
        // Down from 1,900 to 600 and up again, so that groups collapse and come back.
        const int phase = step % (2 * kSteps);
        const int offset = phase < kSteps ? phase : 2 * kSteps - 1 - phase;
        const int width = 1900 - offset * (1900 - 600) / (kSteps - 1);
        tab->resize(width, 120);
        tab->layout()->activate();
        ++step;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RibbonResize)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    return mw::bench::RunGuiBenchmarks(argc, argv);
}
