#pragma once

#include <QObject>
#include <QVariant>
#include <QVariantMap>
#include <QWidget>

// One step view of the contract wizard and of the paper-contract import. The
// steps are built through the page table (ScreenHost::createPage) by their
// class name, with the page's contract form in the arguments, so a stepper
// hosts steps without knowing their classes:
//
//     auto* step = qobject_cast<ContractWizardStep*>(
//         app.createPage("BuildingInfoStep", ContractWizardStep::argsFor(form)));
//
// A step reads the form when it is built and writes every edit into it at once.
class ContractWizardStep : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // Validates the step's fields when the user goes on, showing the messages
    // on the fields. A step without a form of its own is always valid.
    virtual bool validateStep() { return true; }
    // Runs every field's save hook (writes what the fields hold into the form).
    virtual void saveStep() {}

    // The argument key of the contract form (a QObject*: the ContractFormProvider).
    static QString formKey() { return QStringLiteral("contractForm"); }
    static QVariantMap argsFor(QObject* form, QVariantMap more = {})
    {
        more.insert(formKey(), QVariant::fromValue(form));
        return more;
    }
    static QObject* formOf(const QVariantMap& args) { return args.value(formKey()).value<QObject*>(); }

signals:
    // Something the stepper's main button depends on changed (approval, signatures...).
    void stepChanged();
    // For steps that bring their own navigation (the elevator step).
    void nextRequested();
    void backRequested();
};
