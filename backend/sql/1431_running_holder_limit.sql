-- The copy that holds a running maintenance is named by a device id: its
-- length is bounded like every other text the program writes.
SET LOCAL client_min_messages = warning;

INSERT INTO internal.text_limits (table_name, column_name, max_length, label, rule) VALUES
    ('maintenances', 'held_by', 100, 'Cihaz kimliği', NULL);

SELECT internal.install_text_limits();
