#include "controller/photog_account_chooser.h"

PhotogAccountChooser::~PhotogAccountChooser() = default;
