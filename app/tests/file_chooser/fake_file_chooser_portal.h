// A stand-in for the desktop portal's file chooser on a private bus: it records each question and answers
// on the Request path that the question's handle token names, as the portal does.
#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <vector>

namespace file_chooser_test {

class FakeFileChooserPortal : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.FileChooser")
  Q_PROPERTY(uint version READ version)

 public:
  struct Question {
    QString method;
    QString parentWindow;
    QString title;
    QVariantMap options;
    QString requestPath;
  };
  // How the next questions are answered.
  struct Script {
    uint response = 0;  // 0 chosen, 1 cancelled, 2 other
    QStringList uris;
    bool answerAtOnce = true;  // false: only on answerLast()
    bool failCall = false;     // the method call itself fails
  };

  explicit FakeFileChooserPortal(QDBusConnection bus, uint version = 4);

  // Takes the portal's name, with the file chooser (or without it: the name alone).
  bool publish(bool withFileChooser = true);
  // Gives the name up, as a portal that exits.
  void leave();
  // Answers the last question as scripted.
  void answerLast();

  uint version() const { return _version; }

  Script script;
  std::vector<Question> questions;

 public Q_SLOTS:
  QDBusObjectPath OpenFile(const QString& parentWindow, const QString& title, const QVariantMap& options);
  QDBusObjectPath SaveFile(const QString& parentWindow, const QString& title, const QVariantMap& options);

 private:
  QDBusObjectPath _ask(const QString& method, const QString& parentWindow, const QString& title,
                       const QVariantMap& options);

  QDBusConnection _bus;
  uint _version;
};

}  // namespace file_chooser_test
