#include "support/test_tls.h"

#include <QSslKey>

namespace tabrune::test {

namespace {
// Self-signed EC identities made for these tests only (valid for 100 years). "terminal" and
// "other" name 127.0.0.1 in their subject alternative name; "noname" names no address at all
// (a terminal certificate issued for its own name, reached by address).
const char* const kTerminalCert =
    R"PEM(-----BEGIN CERTIFICATE-----
MIIBnTCCAUKgAwIBAgIUaSn/+ywA1qbp+2wkqq/KTB7ZPGQwCgYIKoZIzj0EAwIw
GjEYMBYGA1UEAwwPc2VrdG9yLXRlcm1pbmFsMCAXDTI2MTIxNjE5MzEzNloYDzIx
MjYxMTIyMTkzMTM2WjAaMRgwFgYDVQQDDA9zZWt0b3ItdGVybWluYWwwWTATBgcq
hkjOPQIBBggqhkjOPQMBBwNCAARDzhDcofmIiSorlSfQ3bcc5BwvFfmvgmIbnnAc
EBUvrHxEA+VZIeX+kPwoWrJj6D7Sn5YGA0zyCh4PI5ovidlbo2QwYjAdBgNVHQ4E
FgQUcEDnWzWwoWr04TmCMFbYy7Hxp7UwHwYDVR0jBBgwFoAUcEDnWzWwoWr04TmC
MFbYy7Hxp7UwDwYDVR0TAQH/BAUwAwEB/zAPBgNVHREECDAGhwR/AAABMAoGCCqG
SM49BAMCA0kAMEYCIQC895GxlEMEVdiV3kcyWqUMlGU2vdQBmSAjUEqE06vjkwIh
AM79JWni2fh5x3r2PHbT8oMWQXh9qurVnbPYAa81v9q0
-----END CERTIFICATE-----
)PEM";
const char* const kTerminalKey =
    R"PEM(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgdpzL8YK7F9G+XO/Z
cJFPg0sknTY9bbbP6/EB3CiOfbChRANCAARDzhDcofmIiSorlSfQ3bcc5BwvFfmv
gmIbnnAcEBUvrHxEA+VZIeX+kPwoWrJj6D7Sn5YGA0zyCh4PI5ovidlb
-----END PRIVATE KEY-----
)PEM";
const char* const kOtherCert =
    R"PEM(-----BEGIN CERTIFICATE-----
MIIBlzCCATygAwIBAgIUUIlSX75VDl3df7YZ75NV/0JRVGYwCgYIKoZIzj0EAwIw
FzEVMBMGA1UEAwwMc2VrdG9yLW90aGVyMCAXDTI2MTIxNjE5MzEzNloYDzIxMjYx
MTIyMTkzMTM2WjAXMRUwEwYDVQQDDAxzZWt0b3Itb3RoZXIwWTATBgcqhkjOPQIB
BggqhkjOPQMBBwNCAAQBPkAdCMhMplZJWLQ8JMnylUjvE+l+ZNyth7DVx2LgyS8/
ZEE6H/YZH2rtukw+9kW7/T/9npMM2zEQSVG4RACRo2QwYjAdBgNVHQ4EFgQUH0WJ
zzhGS1vTNSIi9D15dCyX7tQwHwYDVR0jBBgwFoAUH0WJzzhGS1vTNSIi9D15dCyX
7tQwDwYDVR0TAQH/BAUwAwEB/zAPBgNVHREECDAGhwR/AAABMAoGCCqGSM49BAMC
A0kAMEYCIQCglEWr4vcTy/BjZ4FegO/uANkhSVUdilV6UXVZA1/lwAIhAIrOw9NU
IskAbGtq2KuMxifVACYBAozGbLjUf8U8Pgu8
-----END CERTIFICATE-----
)PEM";
const char* const kOtherKey =
    R"PEM(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgXE7fzhCIr6fOr3Oc
GovtNFXEf1nsTDiopUbMNEjgZyehRANCAAQBPkAdCMhMplZJWLQ8JMnylUjvE+l+
ZNyth7DVx2LgyS8/ZEE6H/YZH2rtukw+9kW7/T/9npMM2zEQSVG4RACR
-----END PRIVATE KEY-----
)PEM";
const char* const kNonameCert =
    R"PEM(-----BEGIN CERTIFICATE-----
MIIBhjCCASugAwIBAgIUCxRUjdZlMZu00ZO53mxx4RV7hiowCgYIKoZIzj0EAwIw
FzEVMBMGA1UEAwwMcGF4LXRlcm1pbmFsMCAXDTI2MTIxNjE5MzEzNloYDzIxMjYx
MTIyMTkzMTM2WjAXMRUwEwYDVQQDDAxwYXgtdGVybWluYWwwWTATBgcqhkjOPQIB
BggqhkjOPQMBBwNCAASut9ODWS8JdIuAwvGYrjzTIuUsQi5s8rP88EsTWGscZo3P
IluvHkpP/j11308XLf1jyHyscO/05x1nFkaqg0Qio1MwUTAdBgNVHQ4EFgQU7PHb
VaJvFiQRqHDyLRiGsYsEawYwHwYDVR0jBBgwFoAU7PHbVaJvFiQRqHDyLRiGsYsE
awYwDwYDVR0TAQH/BAUwAwEB/zAKBggqhkjOPQQDAgNJADBGAiEA2MvZC4rR4pCF
EhXnmCoX5PFGeZkf+sbLD+ozBE26fTECIQDgy5mGyt6HiLBIOhirXWtNgTQ5gbam
ayHlYWr/JsHlCQ==
-----END CERTIFICATE-----
)PEM";
const char* const kNonameKey =
    R"PEM(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgzhH/+75dRXqoDxxf
2RXr6oQ26QR4YrKWdBvctxRI+9ihRANCAASut9ODWS8JdIuAwvGYrjzTIuUsQi5s
8rP88EsTWGscZo3PIluvHkpP/j11308XLf1jyHyscO/05x1nFkaqg0Qi
-----END PRIVATE KEY-----
)PEM";
}  // namespace

TestTlsIdentity TestTlsIdentity::terminal() { return {QByteArray(kTerminalCert), QByteArray(kTerminalKey)}; }
TestTlsIdentity TestTlsIdentity::other() { return {QByteArray(kOtherCert), QByteArray(kOtherKey)}; }
TestTlsIdentity TestTlsIdentity::noName() { return {QByteArray(kNonameCert), QByteArray(kNonameKey)}; }

QSslCertificate TestTlsIdentity::certificate() const { return QSslCertificate(certificatePem, QSsl::Pem); }

QSslConfiguration TestTlsIdentity::serverConfiguration() const
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(certificate());
    config.setPrivateKey(QSslKey(keyPem, QSsl::Ec, QSsl::Pem));
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    return config;
}

}  // namespace tabrune::test
