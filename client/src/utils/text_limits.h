#pragma once

#include <QList>

// The longest text each field takes: the length the backend keeps for the
// column it is stored in (the tables' guard refuses a longer one with the
// same words). A field of a form is given its limit from here.
namespace TextLimits {

inline constexpr int personName = 100;
inline constexpr int companyName = 200;
inline constexpr int jobTitle = 100;
inline constexpr int email = 254;
inline constexpr int phone = 11;           // the form's eleven digits
inline constexpr int phoneText = 20;       // a number as people write it ("0 (532) 111 22 33")
inline constexpr int identityNumber = 11;
inline constexpr int taxNumber = 10;
inline constexpr int taxOffice = 100;
inline constexpr int certificateNumber = 50;
inline constexpr int customerCode = 40;
inline constexpr int buildingName = 150;
inline constexpr int address = 500;
inline constexpr int place = 100;          // province, district
inline constexpr int maintenanceNumber = 50;
inline constexpr int blockName = 100;
inline constexpr int elevatorName = 200;
inline constexpr int serialNumber = 50;
inline constexpr int brand = 100;          // manufacturer, model
inline constexpr int title = 200;          // contracts, issues, notes
inline constexpr int description = 2000;   // issues, maintenances, resolutions
inline constexpr int note = 5000;          // technicians' and maintenance notes
inline constexpr int elevatorNote = 1000;
inline constexpr int photoDescription = 200;
inline constexpr int reason = 500;         // a change's or a move's reason
inline constexpr int deactivationReason = 1000;
inline constexpr int partName = 200;
inline constexpr int chatMessage = 10000;
inline constexpr int conversationName = 100;
inline constexpr int conversationDescription = 500;
inline constexpr int notificationTitle = 100;    // the form's (the backend keeps 300 for the program's own)
inline constexpr int notificationMessage = 500;  // the form's (the backend keeps 2,000)
inline constexpr int smsText = 1000;
inline constexpr int emailSubject = 200;
inline constexpr int emailText = 20000;
inline constexpr int emailHtml = 100000;
inline constexpr int specialTerm = 500;    // a contract's special term
inline constexpr int firmPhone = 30;
inline constexpr int workingHours = 200;
inline constexpr int search = 200;       // a search field: nothing is stored
inline constexpr int line = 500;         // any other line of a form
inline constexpr int box = 5000;         // any other box of a form

// A column and the limit its field has here.
struct ColumnLimit {
    const char* table;
    const char* column;
    int max;
};
// The columns the fields with a limit above are stored in; each limit is at
// most the backend's (a test holds them against internal.text_limits).
QList<ColumnLimit> columns();

} // namespace TextLimits
