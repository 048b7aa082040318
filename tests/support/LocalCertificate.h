#pragma once
// A certificate for "localhost" made by openssl in a folder of its own, with its key, and trusted by
// this process's TLS clients (Qt's default configuration) from then on.

#include "ServerConnection.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace pierwick::test {

struct LocalCertificate {
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("pierwick-tls-" + std::to_string(::getpid()));
    QSslCertificate certificate;
    QSslKey key;

    LocalCertificate() {
        std::filesystem::create_directories(folder);
        const std::string command = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=localhost "
                                    "-addext subjectAltName=DNS:localhost -keyout '" +
                                    (folder / "key.pem").string() + "' -out '" +
                                    (folder / "cert.pem").string() + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0) return;
        QFile cert(QString::fromStdString((folder / "cert.pem").string()));
        QFile pem(QString::fromStdString((folder / "key.pem").string()));
        if (!cert.open(QIODevice::ReadOnly) || !pem.open(QIODevice::ReadOnly)) return;
        certificate = QSslCertificate(&cert, QSsl::Pem);
        key = QSslKey(&pem, QSsl::Rsa, QSsl::Pem);
        QSslConfiguration trusted = QSslConfiguration::defaultConfiguration();
        trusted.addCaCertificate(certificate);
        QSslConfiguration::setDefaultConfiguration(trusted);
    }
    ~LocalCertificate() { std::filesystem::remove_all(folder); }
    bool ready() const { return !certificate.isNull() && !key.isNull(); }
    // The certificate and key files, for a server of the tests' own.
    TlsFiles files() const { return {(folder / "cert.pem").string(), (folder / "key.pem").string()}; }
};

} // namespace pierwick::test
