// A combo box of 100,000 texts filled and its list opened: through the illegal-value popup, which
// rebuilds it with the illegal value on top and gives its list uniform item sizes, against a plain
// combo box filled and opened as Qt makes it. And 100,000 rows added to the cross list box against
// a bare two-column tree widget.
#include "GQStringSupport.h"
#include "GQUICrossListBox.h"
#include "GQUIIllegalValueSavePopup.h"
#include "GString.h"
#include "GTable.h"

#include <QComboBox>
#include <QStringList>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

namespace {

const int cItems = 100000;

/// Texts of different lengths, as the names of fonts or colours are.
const QStringList& Texts()
{
    static const QStringList texts = [] {
        QStringList all;
        for (int i = 0; i < cItems; ++i)
            all.append(QStringLiteral("Swatch %1 %2").arg(i).arg(QString(i % 23, QLatin1Char('x'))));
        return all;
    }();
    return texts;
}

const GTable<GString>& GTexts()
{
    static const GTable<GString> texts = [] {
        GTable<GString> all;
        for (const QString& text : Texts()) all.Append(GQStringSupport::ToGString(text, false));
        return all;
    }();
    return texts;
}

void OpenAndClose(QComboBox& combo)
{
    combo.showPopup();
    combo.hidePopup();
}

void BM_IllegalValueRebuild_Ours(benchmark::State& state)
{
    const GTable<GString>& texts = GTexts();
    for (auto _ : state) {
        QComboBox combo;
        GQUIIllegalValueSavePopup popup(&combo);
        popup.SetIllegalValueText(GString("Mixed"));
        popup.AddItems(texts);
        OpenAndClose(combo);
        benchmark::DoNotOptimize(combo.count());
    }
    state.SetItemsProcessed(state.iterations() * cItems);
}

void BM_IllegalValueRebuild_Peer(benchmark::State& state)
{
    const QStringList& texts = Texts();
    for (auto _ : state) {
        QComboBox combo;
        combo.addItem(QStringLiteral("Mixed"));
        combo.insertSeparator(1);
        combo.addItems(texts);
        OpenAndClose(combo);
        benchmark::DoNotOptimize(combo.count());
    }
    state.SetItemsProcessed(state.iterations() * cItems);
}

void BM_CrossListAdd_Ours(benchmark::State& state)
{
    const GTable<GString>& texts = GTexts();
    for (auto _ : state) {
        GQUICrossListBox list;
        bool crossed = false;
        for (const GString& text : texts) list.AddItem(text, crossed = !crossed);
        benchmark::DoNotOptimize(list.topLevelItemCount());
    }
    state.SetItemsProcessed(state.iterations() * cItems);
}

void BM_CrossListAdd_Peer(benchmark::State& state)
{
    const QStringList& texts = Texts();
    for (auto _ : state) {
        QTreeWidget list;
        list.setColumnCount(2);
        bool crossed = false;
        for (const QString& text : texts) {
            auto* item = new QTreeWidgetItem;
            item->setText(0, (crossed = !crossed) ? QStringLiteral("+") : QString());
            item->setText(1, text);
            list.addTopLevelItem(item);
        }
        benchmark::DoNotOptimize(list.topLevelItemCount());
    }
    state.SetItemsProcessed(state.iterations() * cItems);
}

BENCHMARK(BM_IllegalValueRebuild_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_IllegalValueRebuild_Peer)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CrossListAdd_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CrossListAdd_Peer)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
