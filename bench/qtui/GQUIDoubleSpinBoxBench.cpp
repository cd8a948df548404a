// 100,000 texts as a user types them into a real-number field (every prefix of each entry, with
// commas, blanks, signs, long fractions and slips among them), each validated once: the layer's
// canonical-form validator against Qt's own real-number validator on the same texts, both with
// 2 decimals over the same range, in the C locale.
#include "GQUIDoubleSpinBox.h"

#include <QDoubleValidator>
#include <QLocale>
#include <QStringList>
#include <benchmark/benchmark.h>

#include <random>

namespace {

const int cTexts = 100000;

const QStringList& TypedTexts()
{
    static const QStringList texts = [] {
        std::mt19937 random(20261228);
        const char* const shapes[] = {"%1.%2", "%1,%2", "-%1.%2", " %1", "%1", "%1.%2%2%2", "+%1", "%1a", "%1.%2.%2"};
        QStringList all;
        while (all.size() < cTexts) {
            const QString whole = QString::number(random() % 1000000);
            const QString fraction = QString::number(random() % 100);
            const QString entry = QString::fromLatin1(shapes[random() % 9]).arg(whole, fraction);
            for (int length = 1; length <= entry.size() && all.size() < cTexts; ++length) all.append(entry.left(length));
        }
        return all;
    }();
    return texts;
}

/// Validates every typed text once per iteration, as both validators see it.
void ValidateAll(benchmark::State& state, const QValidator& validator)
{
    const QStringList& texts = TypedTexts();
    for (auto _ : state) {
        int acceptable = 0;
        for (const QString& text : texts) {
            QString copy = text;
            int position = copy.size();
            acceptable += validator.validate(copy, position) == QValidator::Acceptable;
        }
        benchmark::DoNotOptimize(acceptable);
    }
    state.SetItemsProcessed(state.iterations() * cTexts);
}

void BM_ValidateDouble_Ours(benchmark::State& state)
{
    const GQUIDoubleValidator validator(-999999999999.0, 999999999999.0, 2);
    ValidateAll(state, validator);
}

void BM_ValidateDouble_Peer(benchmark::State& state)
{
    QDoubleValidator validator(-999999999999.0, 999999999999.0, 2);
    validator.setNotation(QDoubleValidator::StandardNotation);
    validator.setLocale(QLocale::c());
    ValidateAll(state, validator);
}

BENCHMARK(BM_ValidateDouble_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ValidateDouble_Peer)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
