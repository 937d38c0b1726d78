/*
 * Reads the active technicians with their building counts from edge functions and offers them in a
 * combo box. readTechnicianRoster() fetches the list first and then one count after another; the
 * owner hands the result to showRoster(). The widget stacks three pages, for loading, choosing and
 * no technicians, and showState() picks one by the value of m_state. The chosen id is kept by the
 * owner: it comes in as a parameter of select() and validate() and goes out with chosen(), which
 * is emitted for the user's choices only.
 */
#include "components/technician_chooser.h"

#include "layouts/box_layouts.h"
#include "layouts/icon_widgets.h"
#include "layouts/loading_indicators.h"
#include "services/edge_function_service.h"
#include "services/supabase/edge_reply.h"
#include "theme/app_colors.h"
#include "theme/app_icons.h"
#include "utils/app_exception.h"
#include "utils/logger.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

QMap<QString, QString> managerHeader() { return {{QStringLiteral("X-User-Role"), QStringLiteral("manager")}}; }

// None when the reply is no success or has no users; throws for a list that is none or an entry without id or name.
QCoro::Task<std::optional<QList<Technician>>> readActiveTechnicians(EdgeFunctionService* functions)
{
    // made before the wait: a temporary list of literals kept across it does not compile
    const QJsonObject body =
        EdgeReply::body(QStringLiteral("getUsersByRole"), QJsonObject{{QStringLiteral("role"), QStringLiteral("technician")}});
    const QJsonObject reply = co_await functions->callFunction(QStringLiteral("customer-operations"), body, managerHeader());
    // None is not the same as an empty list: a successful reply whose users are all inactive gives
    // an empty list, which the chooser shows as no technicians.
    if (!EdgeReply::succeeded(reply) || !reply.contains(QStringLiteral("users")))
        co_return std::nullopt;
    if (!reply.value(QStringLiteral("users")).isArray())
        throw AppException(QStringLiteral("users is not a list"));
    QList<Technician> list;
    for (const QJsonValue& value : reply.value(QStringLiteral("users")).toArray()) {
        const QJsonObject u = value.toObject();
        // Inactive entries are skipped before the check below, so one without an id does no harm,
        // while a single active one without an id fails the whole list.
        if (u.value(QStringLiteral("status")).toString() != QLatin1String("active"))
            continue;
        if (!u.value(QStringLiteral("id")).isString() || !u.value(QStringLiteral("name")).isString())
            throw AppException(QStringLiteral("A technician entry without id or name"));
        Technician t;
        t.id = u.value(QStringLiteral("id")).toString();
        t.name = u.value(QStringLiteral("name")).toString();
        // These three may be missing; they then become empty strings.
        t.phone = u.value(QStringLiteral("phone")).toString();
        t.email = u.value(QStringLiteral("email")).toString();
        t.certificateNumber = u.value(QStringLiteral("certificate_number")).toString();
        t.isActive = true;
        list.append(t);
    }
    co_return list;
}

// One technician's buildings; throws for a reply whose buildings are no list.
QCoro::Task<int> readBuildingCount(EdgeFunctionService* functions, QString technicianId, BuildingCountRead how)
{
    // The id and the options are parameters by value, so the coroutine keeps its own copies across
    // the wait.
    const QJsonObject body = EdgeReply::body(how.action, QJsonObject{{QStringLiteral("technicianId"), technicianId}});
    const QMap<QString, QString> headers = how.asManager ? managerHeader() : QMap<QString, QString>();
    const QJsonObject reply = co_await functions->callFunction(QStringLiteral("building-operations"), body, headers);
    // For an unsuccessful reply that still lists three buildings, strict gives 0 and otherwise 3.
    // A reply without the key gives 0 either way; neither case throws.
    if ((how.strict && !EdgeReply::succeeded(reply)) || !reply.contains(QStringLiteral("buildings")))
        co_return 0;
    if (!reply.value(QStringLiteral("buildings")).isArray())
        throw AppException(QStringLiteral("buildings is not a list"));
    co_return int(reply.value(QStringLiteral("buildings")).toArray().size());
}

} // namespace

QCoro::Task<std::optional<TechnicianRoster>> readTechnicianRoster(EdgeFunctionService* functions, BuildingCountRead counts)
{
    TechnicianRoster roster;
    std::exception_ptr failure;
    // No exception of the reads leaves this function. A failed list ends in nullopt like a refused
    // one, but is logged as well.
    try {
        std::optional<QList<Technician>> list = co_await readActiveTechnicians(functions);
        if (!list)
            co_return std::nullopt;
        roster.technicians = *list;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        Logger::error(QStringLiteral("Error loading available technicians"), failure);
        co_return std::nullopt;
    }
    // The requests run one at a time, so ten technicians mean ten waits in a row.
    for (const Technician& t : std::as_const(roster.technicians)) {
        try {
            roster.buildingCounts.insert(t.id, co_await readBuildingCount(functions, t.id, counts));
        } catch (...) {
            failure = std::current_exception();
        }
        if (!failure)
            continue;
        // Strict stops at the first failure and still returns the roster, with the counts read so
        // far and no entry for the rest. Otherwise the failed one is set to 0 and the loop goes
        // on.
        if (counts.strict) {
            Logger::error(QStringLiteral("Error loading technician building counts"), failure);
            break;
        }
        Logger::error(QStringLiteral("Error loading building count for technician ") + t.id, failure);
        roster.buildingCounts.insert(t.id, 0);
        // Without the reset the next technician would be treated as failed even after a good read.
        failure = nullptr;
    }
    co_return roster;
}

// The pages must be added in the order of the State values, because showState() uses the state as
// the page index.
TechnicianChooser::TechnicianChooser(Looks looks, QWidget* parent) : QWidget(parent), m_looks(std::move(looks))
{
    auto* outer = Box::column(this, {0, 0, 0, 0});
    m_pages = new QStackedWidget;
    outer->addWidget(m_pages);

    auto* loading = new QWidget;
    auto* loadingColumn = new QVBoxLayout(loading);
    if (m_looks.paddedSpinner) {
        loadingColumn->addWidget(new LoadingIndicator(m_looks.spinnerSize, loading), 0, Qt::AlignCenter);
    } else {
        loadingColumn->setContentsMargins(0, 0, 0, 0);
        loadingColumn->addWidget(new CircularProgress(m_looks.spinnerSize, AppColors::primary), 0, Qt::AlignHCenter);
    }
    m_pages->addWidget(loading);

    auto* choosing = new QWidget;
    auto* choosingColumn = Box::column(choosing, {0, 0, 0, 0});
    // A negative spacing leaves the layout's default.
    if (m_looks.spacing >= 0)
        choosingColumn->setSpacing(m_looks.spacing);
    choosingColumn->addWidget(m_looks.caption(QStringLiteral("Teknisyen Seçin")));
    m_choice = new QComboBox;
    m_choice->setObjectName(m_looks.choiceName);
    m_choice->setMinimumHeight(44);
    // With entry icons the list starts with an empty entry instead, added in showRoster().
    if (!m_looks.entryIcons)
        m_choice->setPlaceholderText(QStringLiteral("Teknisyen Seçin"));
    // activated comes only from the user's choice, not from setCurrentIndex(). The empty entry has
    // no id and so emits nothing.
    connect(m_choice, &QComboBox::activated, this, [this](int index) {
        const QString id = m_choice->itemData(index).toString();
        if (!id.isEmpty())
            emit chosen(id);
    });
    choosingColumn->addWidget(m_choice);
    m_error = m_looks.error(QStringLiteral("Lütfen bir teknisyen seçin"));
    m_error->setObjectName(m_looks.errorName);
    m_error->hide();
    choosingColumn->addWidget(m_error);
    m_pages->addWidget(choosing);

    auto* none = new QFrame;
    none->setObjectName(m_looks.noneName);
    // HexArgb keeps the alpha, which Qt style sheets read as #AARRGGBB. An invalid colour means no
    // border.
    const QString border = m_looks.warningBorder.isValid()
                               ? QStringLiteral(" border: 1px solid %1;").arg(m_looks.warningBorder.name(QColor::HexArgb))
                               : QString();
    none->setStyleSheet(QStringLiteral("#%1 { background: %2;%3 border-radius: 8px; }")
                            .arg(m_looks.noneName, m_looks.warningFill.name(QColor::HexArgb), border));
    auto* noneRow = new QHBoxLayout(none);
    noneRow->addWidget(new IconView(m_looks.warningIcon, AppColors::warning, 20, none));
    noneRow->addWidget(m_looks.warning(QStringLiteral("Aktif teknisyen bulunamadı.")), 1);
    m_pages->addWidget(none);

    showState(State::loading);
}

void TechnicianChooser::showState(State state)
{
    m_state = state;
    const int shown = int(state);
    m_pages->setCurrentIndex(shown);
    // The pages then keep their policies and the widget stays as high as its tallest page, so the
    // form around it does not jump between states.
    if (m_looks.tallestState)
        return;
    // the pages out of sight take no room
    for (int i = 0; i < m_pages->count(); ++i)
        m_pages->widget(i)->setSizePolicy(i == shown ? QSizePolicy::Preferred : QSizePolicy::Ignored,
                                          i == shown ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    m_pages->updateGeometry(); // the pages' new policies reach the layouts above
}

void TechnicianChooser::showLoading() { showState(State::loading); }

void TechnicianChooser::showRoster(const TechnicianRoster& roster, const QString& chosenId)
{
    if (roster.technicians.isEmpty()) {
        showState(State::none);
        return;
    }
    {
        // Clearing and filling move the current index; blocked, these steps are not reported as
        // changes. The index is settled by select() below.
        const QSignalBlocker block(m_choice);
        m_choice->clear();
        const QIcon icon = m_looks.entryIcons ? AppIcons::icon(QStringLiteral("engineering"), AppColors::primary, 18) : QIcon();
        // Gives select() an entry 0 that stands for no choice.
        if (m_looks.entryIcons)
            m_choice->addItem(icon, QString(), QString());
        for (const Technician& t : roster.technicians)
            m_choice->addItem(icon, QStringLiteral("%1 (%2 aktif bina)").arg(t.name).arg(roster.buildingCount(t.id)), t.id);
    }
    select(chosenId);
    showState(State::choosing);
}

// The box must be filled before, as the id is looked up among its entries. An empty or unknown id
// selects the empty entry 0 with entry icons, and otherwise -1, which shows the placeholder.
void TechnicianChooser::select(const QString& chosenId)
{
    const int at = chosenId.isEmpty() ? -1 : m_choice->findData(chosenId);
    const QSignalBlocker block(m_choice);
    m_choice->setCurrentIndex(at >= 0 ? at : m_looks.entryIcons ? 0 : -1);
}

bool TechnicianChooser::validate(const QString& chosenId)
{
    // While loading, or with no technicians, there is nothing to choose from, so the check passes
    // and does not hold up the form.
    if (m_state != State::choosing)
        return true;
    // Judges the id passed in, not the box's current entry, so the owner has to keep its id up to
    // date from chosen().
    const bool ok = !chosenId.isEmpty();
    m_error->setVisible(!ok);
    return ok;
}

// A new choice does not hide the error by itself; the owner calls this, or validate() with an id.
void TechnicianChooser::hideError() { m_error->hide(); }

// Empty when nothing or the empty entry is selected.
QString TechnicianChooser::currentId() const { return m_choice->currentData().toString(); }
