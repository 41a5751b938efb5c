/*
 * Checks that scenarioTemplates, given the sample cameras, builds six ready-made scenarios bound
 * to the first camera. Each template is serialised with json::toJson and compared, as one string,
 * with a document assembled from a per-template table plus parts shared by all six. Each template
 * is then passed through validateScenario, so a template that the validator would refuse fails
 * here as well. An empty camera list must produce no templates.
 */
#include <gtest/gtest.h>

#include <string>

#include "json/writer.h"
#include "scenario/templates.h"
#include "scenario/validation.h"
#include "scenario_samples.h"

namespace lumakor {
namespace {

TEST(ScenarioTemplates, SixTemplatesOnTheFirstCamera) {
  // One row per template, in the order scenarioTemplates returns them. The three JSON fields are
  // spliced verbatim into the expected document, so their spacing and key order must match the
  // serializer exactly.
  struct Case {
    const char* id;
    const char* name;
    const char* description;
    const char* mode;
    const char* objectId;
    const char* eventTypes;  // JSON
    const char* actions;     // JSON
    const char* conditions;  // JSON without the schedule
    bool requireReview;
  };
  const Case cases[] = {
      {"template-fire", "Дым или огонь", "Проверить поступивший сигнал о дыме или огне и составить план оповещения.",
       "any", "", R"(["smoke","fire"])",
       R"([{"id":"action-1","type":"alarm","target":"control-room"},{"id":"action-2","type":"push","target":"ops-mobile"},{"id":"action-3","type":"telegram","target":"security-telegram"}])",
       R"({"minConfidence":0.85,"minDurationSeconds":2,"plateNumbers":[])", false},
      {"template-touch", "Подошёл \u2192 прикоснулся",
       "Последовательность одного трека у одного объекта. Контакт \u2014 предположение модели для проверки "
       "оператором.",
       "sequence", "exhibit-01", R"(["person_near_object","person_touching_object"])",
       R"([{"id":"action-1","type":"alarm","target":"control-room"},{"id":"action-2","type":"siren","target":"siren-01"},{"id":"action-3","type":"push","target":"ops-mobile"}])",
       R"({"minConfidence":0.85,"minDurationSeconds":2,"plateNumbers":[])", true},
      {"template-object", "Перемещение или исчезновение",
       "Предполагаемое перемещение либо исчезновение выбранного объекта; не доказательство кражи.", "any", "parcel-01",
       R"(["object_moved","object_removed","suspected_theft"])",
       R"([{"id":"action-1","type":"alarm","target":"control-room"},{"id":"action-2","type":"telegram","target":"security-telegram"},{"id":"action-3","type":"whatsapp","target":"security-whatsapp"}])",
       R"({"minConfidence":0.85,"minDurationSeconds":2,"plateNumbers":[])", true},
      {"template-fight", "Возможная драка", "Сигнал о возможном конфликте требует проверки человеком.", "any", "",
       R"(["fight_candidate"])",
       R"([{"id":"action-1","type":"alarm","target":"control-room"},{"id":"action-2","type":"push","target":"ops-mobile"}])",
       R"({"minConfidence":0.85,"minDurationSeconds":2,"plateNumbers":[])", true},
      {"template-plate", "Автомобильный номер",
       "Сопоставить номер с заданным списком, затем построить действие для реле.", "any", "", R"(["license_plate"])",
       R"([{"id":"action-1","type":"alarm","target":"control-room"},{"id":"action-2","type":"device_on","target":"relay-01"}])",
       "{\"minConfidence\":0.85,\"minDurationSeconds\":0,\"plateNumbers\":[\"\u0410123\u0412\u0421125\"]", false},
      {"template-activity", "Бег или танцы", "Проверить событие активности в выбранной зоне.", "any", "",
       R"(["person_running","person_dancing"])",
       R"([{"id":"action-1","type":"alarm","target":"control-room"},{"id":"action-2","type":"push","target":"ops-mobile"}])",
       R"({"minConfidence":0.85,"minDurationSeconds":2,"plateNumbers":[])", false},
  };
  // Starts with a comma and ends with an extra closing brace: it completes the conditions object
  // that every c.conditions leaves open, so the schedule sits last inside conditions.
  const std::string schedule =
      R"(,"schedule":{"enabled":false,"days":[0,1,2,3,4,5,6],"start":"00:00","end":"00:00","timezone":"Asia/Vladivostok"}})";

  std::vector<Scenario> templates = scenarioTemplates(samples::cameras());
  // ASSERT rather than EXPECT, so that a size mismatch stops the test before the indexed loop
  // reads past the end of cases.
  ASSERT_EQ(templates.size(), std::size(cases));
  for (std::size_t i = 0; i < templates.size(); ++i) {
    const Case& c = cases[i];
    // Because the whole document is compared as one string, this fixes the key order, the number
    // formats (0.85, 2, 30, 60) and the shared defaults: revision 0, enabled, cam-1 with its zone,
    // a 30-second window and a 60-second cooldown.
    std::string expected =
        std::string(R"({"id":")") + c.id + R"(","revision":0,"name":")" + c.name + R"(","description":")" +
        c.description + R"(","enabled":true,"cameraId":"cam-1","zone":"Входная группа","objectId":")" + c.objectId +
        R"(","trigger":{"mode":")" + c.mode + R"(","eventTypes":)" + c.eventTypes +
        R"(,"withinSeconds":30},"conditions":)" + c.conditions + schedule + R"(,"actions":)" + c.actions +
        R"(,"cooldownSeconds":60,"requireReview":)" + (c.requireReview ? "true" : "false") + "}";
    EXPECT_EQ(json::toJson(templates[i]), expected) << c.id;

    // Every template is a scenario that could be saved as it is.
    Scenario copy = templates[i];
    Status valid = validateScenario(copy, samples::cameras());
    EXPECT_TRUE(valid.ok()) << c.id << ": " << (valid.ok() ? "" : valid.error().message());
  }

  EXPECT_TRUE(scenarioTemplates({}).empty());
}

}  // namespace
}  // namespace lumakor
