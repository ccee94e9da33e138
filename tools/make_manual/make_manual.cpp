// Writes the README as the page that the desktop program's "Help" opens: the
// user's part of it, without the developers' section, as HTML with its
// pictures beside it.
//
//   make_manual README.md README.html

#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTextDocument>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: make_manual README.md README.html\n", stderr);
        return 2;
    }
    // Laying out a document needs the fonts of a platform, not a screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "make_manual: cannot read %s\n", argv[1]);
        return 1;
    }
    QString markdown = QString::fromUtf8(in.readAll());
    // From the developers' heading to the next heading of its level.
    static const QRegularExpression developers(
        QStringLiteral("^## For developers\\n.*?(?=^## )"),
        QRegularExpression::MultilineOption | QRegularExpression::DotMatchesEverythingOption);
    markdown.remove(developers);
    QTextDocument document;
    document.setMarkdown(markdown);
    document.setMetaInformation(QTextDocument::DocumentTitle, QStringLiteral("Velmora"));
    QFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        out.write(document.toHtml().toUtf8()) < 0 || !out.flush()) {
        std::fprintf(stderr, "make_manual: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
