// The desktop shell's PDF renderer on one figure record: reads the record
// (as the export makes it) from a file, renders it the given number of times
// and prints the median, the fastest and the PDF's size.
//
// Usage: figure_pdf_bench FIGURE.json [RUNS] [OUT.pdf]
#include <QApplication>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "base/json.h"
#include "figure/pdf_renderer.h"
#include "figures/figure.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: figure_pdf_bench FIGURE.json [RUNS] [OUT.pdf]\n");
    return 2;
  }
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  quorix::figure::registerFigureFonts();
  QFile file(QString::fromLocal8Bit(argv[1]));
  if (!file.open(QIODevice::ReadOnly)) return 1;
  const std::string text = file.readAll().toStdString();
  std::optional<quorix::base::Json> json = quorix::base::parseJson(text);
  if (!json) return 1;
  auto read = quorix::figures::readFigure(*json);
  if (!read.ok()) {
    std::fprintf(stderr, "%s\n", read.error.c_str());
    return 1;
  }
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 9;
  std::vector<double> ms;
  QByteArray pdf;
  for (int i = 0; i < runs; ++i) {
    auto start = std::chrono::steady_clock::now();
    quorix::figure::PdfResult result = quorix::figure::renderFigurePdf(*read.value);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    if (!result.pdf) {
      std::fprintf(stderr, "%s\n", result.error.c_str());
      return 1;
    }
    pdf = *result.pdf;
  }
  if (argc > 3) {
    QFile out(QString::fromLocal8Bit(argv[3]));
    if (out.open(QIODevice::WriteOnly)) out.write(pdf);
  }
  std::sort(ms.begin(), ms.end());
  std::printf("{\"median_ms\": %.3f, \"min_ms\": %.3f, \"runs\": %d, \"bytes\": %lld}\n", ms[ms.size() / 2], ms[0],
              runs, static_cast<long long>(pdf.size()));
  return 0;
}
