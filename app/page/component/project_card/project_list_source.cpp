/*
 * Holds just the out-of-line constructor and destructor of the list interface.
 */
#include "page/component/project_card/project_list_source.h"

ProjectListSource::ProjectListSource(QObject* parent) : QObject(parent) {}

ProjectListSource::~ProjectListSource() = default;
