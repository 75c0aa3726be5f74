#include "utils/credential_store.h"

CredentialStore::~CredentialStore() = default;
