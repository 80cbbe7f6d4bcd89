// Feature probe, a Qt generic plugin loaded into the unmodified program of an unpacked
// release archive (QT_QPA_GENERIC_PLUGINS=viravedadfeatures) to use one feature the way
// the program would, through the plugins and libraries the archive carries. The feature is
// named by VIRAVEDAD_FEATURE, its argument by VIRAVEDAD_FEATURE_ARG:
//   tls PORT    a TLS handshake with a server on 127.0.0.1:PORT
//   speech      the speech engines, and the speech-dispatcher one made
//   print       the printers, asked through the print support plugin
//   compose     a line edit that reports what is typed into it
//   language    the text of the standard dialogs' Cancel button
// It prints "<feature>-<fact> <value>" lines, then "mapped <path>" for every shared object
// in the process and "done", and ends the event loop. Never shipped.

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QGenericPlugin>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSet>
#include <QSslSocket>
#include <QTextToSpeech>
#include <QTimer>
#include <cstdio>

namespace {

void say(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// Every shared object mapped, so the test can tell where each one came from.
void finish() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    QSet<QString> seen;
    if (maps.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> lines = maps.readAll().split('\n');
        for (const QByteArray& line : lines) {
            const qsizetype slash = line.indexOf('/');
            if (slash < 0 || !line.contains(".so")) {
                continue;
            }
            const QString path = QString::fromUtf8(line.mid(slash));
            if (!seen.contains(path)) {
                seen.insert(path);
                say(QStringLiteral("mapped ") + path);
            }
        }
    }
    say(QStringLiteral("done"));
    QCoreApplication::exit(0);
}

void check_tls(const QString& port) {
    say(QStringLiteral("tls-supported %1").arg(QSslSocket::supportsSsl() ? 1 : 0));
    say(QStringLiteral("tls-backend %1").arg(QSslSocket::activeBackend()));
    auto* socket = new QSslSocket(QCoreApplication::instance());
    QObject::connect(
        socket, &QSslSocket::sslErrors, socket, [socket](const QList<QSslError>& errors) {
            bool self_signed = false;
            for (const QSslError& error : errors) {
                say(QStringLiteral("tls-error ") + error.errorString());
                self_signed = self_signed || error.error() == QSslError::SelfSignedCertificate;
            }
            say(QStringLiteral("tls-self-signed %1").arg(self_signed ? 1 : 0));
            socket->abort();
            finish();
        });
    QObject::connect(socket, &QSslSocket::encrypted, socket, [] {
        say(QStringLiteral("tls-encrypted 1"));
        finish();
    });
    QObject::connect(socket, &QAbstractSocket::errorOccurred, socket, [socket] {
        say(QStringLiteral("tls-socket-error ") + socket->errorString());
        finish();
    });
    socket->connectToHostEncrypted(QStringLiteral("127.0.0.1"), port.toUShort());
}

void check_speech() {
    say(QStringLiteral("speech-engines %1").arg(QTextToSpeech::availableEngines().join(',')));
    auto* speech = new QTextToSpeech(QStringLiteral("speechd"), QCoreApplication::instance());
    say(QStringLiteral("speech-state %1").arg(static_cast<int>(speech->state())));
    finish();
}

void check_print() {
    say(QStringLiteral("print-printers %1").arg(QPrinterInfo::availablePrinterNames().join(',')));
    finish();
}

void check_compose() {
    auto* edit = new QLineEdit;
    edit->setAttribute(Qt::WA_DeleteOnClose);
    edit->setWindowTitle(QStringLiteral("viravedad-feature-compose"));
    QObject::connect(edit, &QLineEdit::textChanged, edit, [](const QString& text) {
        say(QStringLiteral("compose-typed ") + text);
        if (!text.isEmpty()) {
            // Whatever else arrives with it is reported before the end.
            QTimer::singleShot(500, [] { finish(); });
        }
    });
    edit->show();
    edit->activateWindow();
    edit->setFocus();
    QTimer::singleShot(200, [] { say(QStringLiteral("compose-ready 1")); });
}

void check_language() {
    say(QStringLiteral("language-translations %1")
            .arg(QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
    QDialogButtonBox box(QDialogButtonBox::Cancel);
    say(QStringLiteral("language-cancel %1").arg(box.button(QDialogButtonBox::Cancel)->text()));
    finish();
}

}  // namespace

class FeatureProbePlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "featureprobe.json")

public:
    // Called while the application object is being made: the check runs once the event
    // loop does, with the program's window up and its translations installed.
    QObject* create(const QString&, const QString&) override {
        const QString feature = qEnvironmentVariable("VIRAVEDAD_FEATURE");
        const QString argument = qEnvironmentVariable("VIRAVEDAD_FEATURE_ARG");
        QTimer::singleShot(0, [feature, argument] {
            if (feature == QLatin1String("tls")) {
                check_tls(argument);
            } else if (feature == QLatin1String("speech")) {
                check_speech();
            } else if (feature == QLatin1String("print")) {
                check_print();
            } else if (feature == QLatin1String("compose")) {
                check_compose();
            } else if (feature == QLatin1String("language")) {
                check_language();
            } else {
                say(QStringLiteral("unknown-feature ") + feature);
                finish();
            }
        });
        return new QObject;
    }
};

#include "featureprobe.moc"
