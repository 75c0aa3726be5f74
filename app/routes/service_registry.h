// Controllers and app-wide services registered by type, optionally with a tag (a project's "id-" + id).
// Registering a type and tag that is already registered keeps the registered instance; a controller's
// onInit runs once when it is registered, its onClose when it is removed.
#pragma once

#include <QObject>
#include <QString>

#include <map>
#include <memory>
#include <typeindex>
#include <utility>

#include "app_export.h"

class APP_EXPORT RegisteredController {
 public:
  virtual ~RegisteredController();
  virtual void onInit() {}
  virtual void onClose() {}
  // Takes the controller once it is out of the registry and closed: by default it is deleted at once; one
  // whose work is still running may keep itself until that work has ended.
  virtual void release(std::unique_ptr<RegisteredController> self);
};

// The tag of a controller that belongs to one project.
APP_EXPORT QString controllerTag(qint64 id);

class APP_EXPORT ServiceRegistry : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  ~ServiceRegistry() override;

  // The registered instance of T with this tag: `controller` when none was registered (its onInit runs),
  // else the one already there (`controller` is dropped unused). Null when the new controller's onInit
  // removed it again (a sign-out found at start).
  template <class T>
  T* put(std::unique_ptr<T> controller, const QString& tag = {}) {
    static_assert(std::is_base_of_v<RegisteredController, T>);
    return static_cast<T*>(putEntry(std::type_index(typeid(T)), tag, std::move(controller)));
  }
  template <class T>
  T* find(const QString& tag = {}) const {
    return static_cast<T*>(findEntry(std::type_index(typeid(T)), tag));
  }
  template <class T>
  bool isRegistered(const QString& tag = {}) const {
    return find<T>(tag) != nullptr;
  }
  // Runs onClose and deletes the controller; false when none was registered.
  template <class T>
  bool remove(const QString& tag = {}) {
    return removeEntry(std::type_index(typeid(T)), tag);
  }

 Q_SIGNALS:
  // After a controller was registered or removed.
  void registrationsChanged();

 private:
  using Key = std::pair<std::type_index, QString>;
  RegisteredController* putEntry(std::type_index type, const QString& tag,
                                 std::unique_ptr<RegisteredController> controller);
  RegisteredController* findEntry(std::type_index type, const QString& tag) const;
  bool removeEntry(std::type_index type, const QString& tag);

  std::map<Key, std::unique_ptr<RegisteredController>> _entries;
};
