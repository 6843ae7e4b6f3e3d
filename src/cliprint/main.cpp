// lumenprobe-cli-print: lumenprobe-cli with the page painter, which the
// plain tool runs for its print command. It takes the same arguments.
#include <string>

#include <QString>

#include "cli/CliOptions.h"
#include "cli/Commands.h"
#include "print/PdfPrint.h"

int main(int argc, char** argv)
{
    using namespace lumenprobe;
    using namespace lumenprobe::cli;
    const PdfPrinter printer = [](const PrintContent& content, const PrintSettings& settings, const PrintPaper& paper,
                                  const std::string& path, std::string& error) {
        QString reason;
        const QString paperName = paper.widthCm > 21.2 ? QStringLiteral("Letter") : QStringLiteral("A4");
        const bool ok = PrintToPdf(content, settings, QString::fromStdString(path), &reason, paperName);
        error = reason.toStdString();
        return ok;
    };
    return RunMain(argc, argv, printer);
}
