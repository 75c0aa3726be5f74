// Gallery scenes of the package and template forms and of the template dialog.
#pragma once

#include <QWidget>

#include <memory>

// The package form editing a required package with three services.
std::unique_ptr<QWidget> ppPackageFormScene();
// The template manager over two categories and three templates, and the step that waits for its list.
std::unique_ptr<QWidget> ppTemplateManagerScene();
// The template picker over the same templates.
std::unique_ptr<QWidget> ppTemplatePickerScene();
QWidget* ppLoadedTemplateDialog(QWidget& shown);
// The template form editing a template of a category.
std::unique_ptr<QWidget> ppTemplateFormScene();
