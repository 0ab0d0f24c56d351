// The reference of the start-up benchmark: a minimal Qt Widgets window, built in the
// same build, shown and painted.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget w;
    w.setWindowTitle(QStringLiteral("Minimal"));
    w.resize(708, 551);
    auto* layout = new QVBoxLayout(&w);
    layout->addWidget(new QLabel(QStringLiteral("A minimal window")));
    layout->addWidget(new QPushButton(QStringLiteral("Close")));
    w.show();
    return app.exec();
}
