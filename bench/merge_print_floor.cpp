// The floor for merge printing: a bare Qt program that prints the same
// addresses as bench_merge_print, three lines a label in Liberation Sans
// 10, with QPainter on a QPdfWriter, and no database or document, under the
// print loop's allocator set-up. Run by bench_merge_print beside its own
// print; prints "records seconds peak-MB", then the allocator set-up.
#include "merge_print_records.h"

#include "host/allocator_setup.h"

#include <QElapsedTimer>
#include <QFont>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: merge_print_floor records pdf unique|shared\n");
        return 2;
    }
    const int32_t count = std::atoi(argv[1]);
    const auto names =
        std::strcmp(argv[3], "shared") == 0 ? merge_bench::LastNames::Shared : merge_bench::LastNames::Unique;
    constexpr int dpi = 300;

    QElapsedTimer timer;
    timer.start();
    host::KeepFreedMemoryForReuse();
    QPdfWriter writer(QString::fromLocal8Bit(argv[2]));
    writer.setResolution(dpi);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0), QPageLayout::Point));
    QPainter painter(&writer);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPointSize(10);
    painter.setFont(font);
    const int line = painter.fontMetrics().lineSpacing();
    const int ascent = painter.fontMetrics().ascent();
    const double inch = dpi;
    const double point = dpi / 72.0;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t cell = i % (merge_bench::kAcross * merge_bench::kDown);
        if (i > 0 && cell == 0)
            writer.newPage();
        const merge_bench::Address a = merge_bench::AddressAt(i, names);
        // The same place in the cell as the benchmark's address block.
        const int x =
            int((merge_bench::kLeftMargin + (cell % merge_bench::kAcross) * merge_bench::kHorizontalPitch) *
                    inch +
                10 * point);
        const int y =
            int((merge_bench::kTopMargin + (cell / merge_bench::kAcross) * merge_bench::kVerticalPitch) *
                    inch +
                12 * point) +
            ascent;
        painter.drawText(x, y, QString::fromStdString(a.first + ' ' + a.last));
        painter.drawText(x, y + line, QString::fromStdString(a.street));
        painter.drawText(x, y + 2 * line, QString::fromStdString(a.city + ' ' + a.state + ' ' + a.zip));
    }
    painter.end();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%d %.3f %.1f\n%s\n", int(count), seconds, double(usage.ru_maxrss) / 1024.0,
                host::AllocatorSetUp().c_str());
    return 0;
}
