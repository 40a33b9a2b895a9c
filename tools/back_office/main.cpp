// tabrune_back_office <data folder> <port> <database file>
//
// Serves the restaurant of the data folder to tills on this machine, at http://127.0.0.1:<port>
// (port 0: a free port). Once listening it writes one line "listening http://127.0.0.1:<port>"
// to standard output, then one line per request answered ("GET /path 200"); uploads are kept in
// the database file. With TABRUNE_SAMPLE_PRINTER_ADDRESS set, every printer of the restaurant
// is served at that address (scripts/run points them at a loopback stand-in for the printers).

#include "back_office/back_office_server.h"

#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char** argv)
{
    // The pictures are drawn off any screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QTextStream err(stderr);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 4) {
        err << "usage: tabrune_back_office <data folder> <port> <database file>\n";
        return 2;
    }
    bool portOk = false;
    const uint port = args[2].toUInt(&portOk);
    if (!portOk || port > 65535) {
        err << "tabrune_back_office: the port must be a number from 0 to 65535, not " << args[2] << "\n";
        return 2;
    }
    QString error;
    auto restaurant = tabrune::back_office::RestaurantData::load(args[1], &error);
    if (!restaurant) {
        err << "tabrune_back_office: " << error << "\n";
        return 1;
    }
    const QString printerAddress = qEnvironmentVariable("TABRUNE_SAMPLE_PRINTER_ADDRESS").trimmed();
    if (!printerAddress.isEmpty()) {
        auto printers = restaurant->lists.find("printer-list");
        if (printers != restaurant->lists.end() && printers->second.is_array())
            for (auto& printer : printers->second)
                if (printer.is_object())
                    printer["ipAddress"] = printerAddress.toStdString();
    }
    tabrune::back_office::BackOfficeServer server(std::move(*restaurant));
    if (!server.start(args[3], static_cast<quint16>(port))) {
        err << "tabrune_back_office: " << server.errorString() << "\n";
        return 1;
    }
    std::printf("listening %s\n", qPrintable(server.baseUrl()));
    std::fflush(stdout);
    server.log = [](const QString& line) {
        std::printf("%s\n", qPrintable(line));
        std::fflush(stdout);
    };
    return QCoreApplication::exec();
}
