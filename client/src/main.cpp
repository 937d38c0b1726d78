#include "utils/logger.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Logger::info(QStringLiteral("🚀 Qorin Asansör starting"));
    return 0;
}
