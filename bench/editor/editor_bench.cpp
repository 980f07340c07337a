// vendrel on large input:
//   ListHostileForms: the forms of a page holding that form.
//   AnalyseHostileForm: a form whose SELECT offers 300,000 options (what the
//     page cap allows); the scan ends at the limit of fields and options.
//   ListUnclosedTags/<bytes>: the forms of a page of tags that never end
//     ("a<b " repeated), from 16 KB up to the 8 MB a cached page may hold;
//     the time per byte stays flat.
//   TypeInLargeText: one key typed into a text of 50,000 lines; the status
//     line's byte count encodes only the changed line.
#include "editor/editform.h"
#include "editor/engine/formanalysis.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>

#include <benchmark/benchmark.h>

using namespace vt::editor;

namespace {

const QString &hostileForm()
{
    static const QString form = [] {
        QString f = QStringLiteral("<form action=/add><input name=url><select name=cat>");
        for (int i = 0; i < 300000; ++i)
            f += QStringLiteral("<option value=%1>Option %1\n").arg(i);
        return f + QStringLiteral("</select></form>");
    }();
    return form;
}

void ListHostileForms(benchmark::State &state)
{
    const QString page = QStringLiteral("<html><title>Add</title>") + hostileForm() + QStringLiteral("</html>");
    for (auto _ : state) {
        const TFormList list = ParseFormList(page);
        benchmark::DoNotOptimize(list.Forms.size());
    }
}
BENCHMARK(ListHostileForms)->Unit(benchmark::kMillisecond);

void AnalyseHostileForm(benchmark::State &state)
{
    const QString &form = hostileForm();
    for (auto _ : state) {
        const TFormAnalysis analysis = AnalyseForm(form, QString());
        benchmark::DoNotOptimize(analysis.TooManyEntries);
    }
}
BENCHMARK(AnalyseHostileForm)->Unit(benchmark::kMillisecond);

void ListUnclosedTags(benchmark::State &state)
{
    const QString page = QStringLiteral("<form name=f><input name=x></form>")
                         + QStringLiteral("a<b ").repeated(int(state.range(0) / 4));
    for (auto _ : state) {
        const TFormList list = ParseFormList(page);
        benchmark::DoNotOptimize(list.Forms.size());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(ListUnclosedTags)->RangeMultiplier(2)->Range(16 << 10, 8 << 20)->Unit(benchmark::kMillisecond);

void TypeInLargeText(benchmark::State &state)
{
    TEditForm editor;
    QString text;
    for (int i = 0; i < 50000; ++i)
        text += QStringLiteral("Zeile %1 mit Umlauten: äöü ß €\n").arg(i);
    editor.Editor->setPlainText(text);
    editor.Editor->moveCursor(QTextCursor::End);
    for (auto _ : state)
        QTest::keyClick(editor.Editor, Qt::Key_A);
    editor.Editor->document()->setModified(false);
}
BENCHMARK(TypeInLargeText)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
