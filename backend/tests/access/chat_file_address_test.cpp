// A chat file message carries only an address of our own storage: the chat
// files of its own conversation, on an origin this backend answers on. Other
// schemes, hosts and folders are refused on sendMessage and on the table.
#include "access_firm.h"

using namespace access_test;

// Each address is sent twice by the same technician, once through the action and once as a direct
// table insert, and the verdict rests on the rows left in chat_messages as well as on the answer.
TEST(ChatFileAddresses, OnlyOurOwnStorageOfTheConversationOnEveryPath)
{
    AccessFirm f;
    // The technician who later uploads and sends is the other party here, so a refusal below comes
    // from the address and not from a sender outside the conversation.
    const QString conversation = f.action(f.managerSession, "chat-operations", "createConversation",
                                          {{"otherUserId", f.tech.id}})
                                     .json()["conversation"]["id"]
                                     .toString();
    ASSERT_FALSE(conversation.isEmpty());
    // A second real conversation, between the manager and the other technician, so the foreign
    // folder cases name an existing conversation's id.
    const QString elsewhere = f.action(f.managerSession, "chat-operations", "createConversation",
                                       {{"otherUserId", f.otherTech.id}})
                                  .json()["conversation"]["id"]
                                  .toString();
    const Response uploaded = f.action(f.techSession, "chat-operations", "uploadChatFile",
                                       {{"conversationId", conversation}, {"fileName", "kapi.png"},
                                        {"mimeType", "image/png"}, {"fileBase64", QString("iVBORw0KGgo=")}});
    const QString own = uploaded.json()["fileUrl"].toString();
    // Stops the test here on a bad upload, because own is the accepted address of one case and the
    // main file of the thumbnail case.
    ASSERT_TRUE(own.startsWith(f.b.baseUrl() + "/storage/v1/object/sign/chat-files/" + conversation + "/"))
        << bodyOf(uploaded);
    // Shared by accepted and refused hosts, so only the origin differs between them. Neither a.png
    // nor its token comes from the upload, so the accepted case shows that the address alone is
    // judged.
    const QString path = "/storage/v1/object/sign/chat-files/" + conversation + "/a.png?token=t";
    const struct {
        const char* name;
        QString fileUrl;
        QString thumbnailUrl;
        bool allowed;
    } cases[] = {
        {"the address the upload gave", own, {}, true},
        {"our storage, the same conversation", f.b.baseUrl() + path, {}, true},
        {"a file of the machine", "file:///etc/passwd", {}, false},
        {"a script", "javascript:alert(1)", {}, false},
        {"an outside host", "https://files.example.com" + path, {}, false},
        {"an outside host with our path and port", "http://evil.example:" + f.b.baseUrl().section(':', -1) + path, {},
         false},
        {"another conversation's folder", f.b.baseUrl() + "/storage/v1/object/sign/chat-files/" + elsewhere + "/a.png",
         {}, false},
        {"another bucket", f.b.baseUrl() + "/storage/v1/object/sign/contracts/" + conversation + "/a.pdf", {}, false},
        {"a climb out of the folder", f.b.baseUrl() + "/storage/v1/object/sign/chat-files/" + conversation +
                                          "/../" + elsewhere + "/a.png", {}, false},
        {"an outside thumbnail", own, "https://files.example.com/t.png", false},
    };
    for (const auto& c : cases) {
        for (const bool table : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (table ? " / chat_messages" : " / sendMessage"));
            // Emptying the table before each run makes the later count exactly 0 or 1, whatever
            // the run before stored.
            f.b.sql("DELETE FROM public.chat_messages");
            Response r;
            if (table) {
                QJsonObject row{{"conversation_id", conversation}, {"sender_id", f.tech.id}, {"message_type", "image"},
                                {"file_url", c.fileUrl}, {"file_name", "a.png"}};
                // An empty thumbnail is left out of the request, so cases without one test the
                // file address alone.
                if (!c.thumbnailUrl.isEmpty())
                    row.insert("thumbnail_url", c.thumbnailUrl);
                r = f.table(f.techSession, "POST", "chat_messages", row);
            } else {
                QJsonObject data{{"conversationId", conversation}, {"messageType", "image"},
                                 {"fileUrl", c.fileUrl}, {"fileName", "a.png"}};
                if (!c.thumbnailUrl.isEmpty())
                    data.insert("thumbnailUrl", c.thumbnailUrl);
                r = f.action(f.techSession, "chat-operations", "sendMessage", data);
            }
            const QString stored = f.value("SELECT count(*) FROM public.chat_messages");
            if (c.allowed) {
                EXPECT_LT(r.status, 300) << bodyOf(r);
                // A missing success field also differs from false, so this line suits a table
                // answer that carries none.
                EXPECT_NE(r.json()["success"], false) << bodyOf(r);
                EXPECT_EQ(stored, "1");
            } else {
                EXPECT_EQ(stored, "0") << bodyOf(r);
                // The table must answer with an error status, while the action must give this very
                // message, so a refusal for another reason fails the test.
                EXPECT_TRUE(table ? r.status >= 400 : refusedWith(r, "Dosya adresi bu sohbetin dosyalarından biri değil"))
                    << bodyOf(r);
            }
        }
    }
}
