// One program of two sharing a config.ini: through one store, writes the keys 0 to ROUNDS - 1
// of section NAME, one more at each write, and its name under a key both programs write.
#include "VxConfig.h"

#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s FILE NAME ROUNDS\n", argv[0]);
        return 2;
    }
    const QString name = QString::fromLocal8Bit(argv[2]);
    TVxConfig store(QString::fromLocal8Bit(argv[1]));
    const int rounds = QByteArray(argv[3]).toInt();
    for (int i = 0; i < rounds; ++i) {
        store.SetInt(QString::number(i), i, name);
        store.SetStr(u"Last"_s, name + QString::number(i), u"Strings"_s);
        if (!store.UpdateFile()) {
            std::fprintf(stderr, "%s\n", qPrintable(store.WriteError()));
            return 1;
        }
    }
    return 0;
}
