-- Every text a row holds has a length a person has, whichever path writes
-- it (the table interface, a procedure, an edge action, an import): a name,
-- an address, a note or a message longer than its limit, a phone number that
-- is not eleven digits, an identity number that is not eleven or a tax number
-- that is not ten are refused with a Turkish reason (22001, as a value too
-- long for its column), and nothing of the row is written. The program's
-- fields stop at the same limits.
--
-- internal.text_limits holds each column's limit (characters; bytes of its
-- text for JSON values; characters of the whole list for lists) and the name
-- the reason calls it by; internal.install_text_limits() makes one guard
-- trigger per table from it and refuses to leave a text column of the
-- program's tables without a limit. A migration that adds such a column adds
-- its limit and runs it again.
--
-- A stored value is never refused for being long when the row changes
-- otherwise: only a value written anew is measured, so rows kept from before
-- stay workable.

SET LOCAL client_min_messages = warning;

CREATE TABLE internal.text_limits (
    table_name text NOT NULL,
    column_name text NOT NULL,
    max_length integer NOT NULL CHECK (max_length > 0),
    label text,                -- how the reason names the value; the column's name when none
    rule text CHECK (rule IN ('phone', 'identity', 'tax', 'bytes', 'list')),
    PRIMARY KEY (table_name, column_name)
);

INSERT INTO internal.text_limits (table_name, column_name, max_length, label, rule) VALUES
    ('blocks', 'name', 100, 'Blok adı', NULL),
    ('blocks', 'description', 500, 'Blok açıklaması', NULL),
    ('building_coordinate_changes', 'elevator_id', 100, 'Asansör kimliği', NULL),
    ('building_coordinate_changes', 'change_type', 50, NULL, NULL),
    ('building_coordinate_changes', 'change_reason', 500, 'Konum değişikliği nedeni', NULL),
    ('buildings', 'name', 150, 'Bina adı', NULL),
    ('buildings', 'address', 500, 'Adres', NULL),
    ('buildings', 'district', 100, 'İlçe', NULL),
    ('buildings', 'province', 100, 'İl', NULL),
    ('buildings', 'city', 100, 'Şehir', NULL),
    ('buildings', 'state', 100, 'Bölge', NULL),
    ('buildings', 'country', 100, 'Ülke', NULL),
    ('buildings', 'zip_code', 20, 'Posta kodu', NULL),
    ('buildings', 'type', 50, NULL, NULL),
    ('buildings', 'elevator_ids', 100000, 'Asansör listesi', 'list'),
    ('buildings', 'geocoding_source', 50, NULL, NULL),
    ('buildings', 'formatted_address', 500, 'Açık adres', NULL),
    ('buildings', 'status', 50, NULL, NULL),
    ('buildings', 'deactivation_reason', 1000, 'Pasife alma nedeni', NULL),
    ('buildings', 'maintenance_number', 50, 'Bakım numarası', NULL),
    ('buildings', 'tax_number', 10, 'Vergi No', 'tax'),
    ('buildings', 'tax_office', 100, 'Vergi dairesi', NULL),
    ('chat_conversation_participants', 'role', 50, NULL, NULL),
    ('chat_conversations', 'type', 50, NULL, NULL),
    ('chat_conversations', 'name', 100, 'Sohbet adı', NULL),
    ('chat_conversations', 'description', 500, 'Sohbet açıklaması', NULL),
    ('chat_conversations', 'avatar_url', 2000, 'Dosya adresi', NULL),
    ('chat_messages', 'content', 10000, 'Mesaj', NULL),
    ('chat_messages', 'message_type', 50, NULL, NULL),
    ('chat_messages', 'file_url', 2000, 'Dosya adresi', NULL),
    ('chat_messages', 'file_name', 255, 'Dosya adı', NULL),
    ('chat_messages', 'file_mime_type', 100, 'Dosya türü', NULL),
    ('chat_messages', 'thumbnail_url', 2000, 'Dosya adresi', NULL),
    ('company_contact', 'phone', 30, 'Telefon', NULL),
    ('company_contact', 'email', 254, 'E-posta adresi', NULL),
    ('company_contact', 'address', 500, 'Adres', NULL),
    ('company_contact', 'working_hours', 200, 'Çalışma saatleri', NULL),
    ('company_contact', 'bank_accounts', 65536, 'Banka hesapları', 'bytes'),
    ('contract_changes', 'change_type', 50, NULL, NULL),
    ('contract_changes', 'change_details', 65536, 'Değişiklik ayrıntıları', 'bytes'),
    ('contract_elevator_links', 'elevator_id', 100, 'Asansör kimliği', NULL),
    ('contract_elevator_links', 'status', 50, NULL, NULL),
    ('contract_photos', 'photo_url', 2000, 'Fotoğraf adresi', NULL),
    ('contract_photos', 'storage_key', 500, 'Dosya yolu', NULL),
    ('contract_photos', 'media_type', 50, NULL, NULL),
    ('contract_photos', 'description', 500, 'Fotoğraf açıklaması', NULL),
    ('contracts', 'document_number', 50, 'Belge numarası', NULL),
    ('contracts', 'title', 200, 'Sözleşme başlığı', NULL),
    ('contracts', 'status', 50, NULL, NULL),
    ('contracts', 'customer_name', 100, 'Müşteri adı', NULL),
    ('contracts', 'building_name', 150, 'Bina adı', NULL),
    ('contracts', 'file_path', 500, 'Dosya yolu', NULL),
    ('contracts', 'contract_details', 2097152, 'Sözleşme ayrıntıları', 'bytes'),
    ('contracts', 'contract_source', 50, NULL, NULL),
    ('device_tokens', 'token', 4096, 'Cihaz anahtarı', NULL),
    ('device_tokens', 'platform', 50, NULL, NULL),
    ('elevator_persistent_issues', 'elevator_id', 100, 'Asansör kimliği', NULL),
    ('elevator_persistent_issues', 'checklist_item_title', 300, 'Kontrol maddesi', NULL),
    ('elevator_persistent_issues', 'resolution_notes', 2000, 'Çözüm notu', NULL),
    ('elevator_photos', 'elevator_id', 100, 'Asansör kimliği', NULL),
    ('elevator_photos', 'photo_url', 2000, 'Fotoğraf adresi', NULL),
    ('elevator_photos', 'description', 200, 'Fotoğraf açıklaması', NULL),
    ('elevators', 'id', 100, 'Asansör kimliği', NULL),
    ('elevators', 'building_name', 150, 'Bina adı', NULL),
    ('elevators', 'block_name', 100, 'Blok adı', NULL),
    ('elevators', 'serial_number', 50, 'Seri numarası', NULL),
    ('elevators', 'manufacturer', 100, 'Marka', NULL),
    ('elevators', 'model', 100, 'Model', NULL),
    ('elevators', 'custom_label', 200, 'Asansör etiketi', NULL),
    ('elevators', 'name', 200, 'Asansör adı', NULL),
    ('elevators', 'elevator_code', 100, 'Asansör kodu', NULL),
    ('elevators', 'qr_code', 1000, 'QR kodu', NULL),
    ('elevators', 'province', 100, 'İl', NULL),
    ('elevators', 'district', 100, 'İlçe', NULL),
    ('elevators', 'address', 500, 'Adres', NULL),
    ('elevators', 'building_address', 500, 'Adres', NULL),
    ('elevators', 'location', 200, 'Asansörün yeri', NULL),
    ('elevators', 'location_in_building', 200, 'Asansörün yeri', NULL),
    ('elevators', 'elevator_type', 50, NULL, NULL),
    ('elevators', 'label_color', 50, NULL, NULL),
    ('elevators', 'status', 50, NULL, NULL),
    ('elevators', 'technical_specifications', 65536, 'Teknik özellikler', 'bytes'),
    ('elevators', 'building_info', 10000, 'Bina bilgisi', NULL),
    ('elevators', 'notes', 1000, 'Asansör notu', NULL),
    ('elevators', 'off_season_fee_policy', 50, NULL, NULL),
    ('elevators', 'issue_ids', 1000000, 'Kayıt listesi', 'list'),
    ('elevators', 'maintenance_ids', 1000000, 'Kayıt listesi', 'list'),
    ('elevators', 'manager_name', 100, 'Yönetici adı', NULL),
    ('elevators', 'manager_contact', 100, 'Yönetici iletişim bilgisi', NULL),
    ('elevators', 'deactivation_reason', 1000, 'Pasife alma nedeni', NULL),
    ('entity_status_history', 'entity_id', 100, NULL, NULL),
    ('entity_status_history', 'entity_type', 50, NULL, NULL),
    ('entity_status_history', 'entity_name', 200, 'Kayıt adı', NULL),
    ('entity_status_history', 'previous_status', 50, NULL, NULL),
    ('entity_status_history', 'new_status', 50, NULL, NULL),
    ('entity_status_history', 'changed_fields', 262144, 'Değişiklik ayrıntıları', 'bytes'),
    ('entity_status_history', 'notes', 2000, 'Not', NULL),
    ('entity_status_history', 'metadata', 262144, 'Değişiklik ayrıntıları', 'bytes'),
    ('geocoding_cache', 'query_key', 1000, 'Adres sorgusu', NULL),
    ('geocoding_cache', 'address', 500, 'Adres', NULL),
    ('geocoding_cache', 'city', 100, 'Şehir', NULL),
    ('geocoding_cache', 'state', 100, 'Bölge', NULL),
    ('geocoding_cache', 'country', 100, 'Ülke', NULL),
    ('geocoding_cache', 'formatted_address', 500, 'Açık adres', NULL),
    ('geocoding_cache', 'source', 50, NULL, NULL),
    ('issue_maintenance_links', 'link_type', 50, NULL, NULL),
    ('issue_maintenance_links', 'status', 50, NULL, NULL),
    ('issue_maintenance_links', 'resolution_notes', 2000, 'Çözüm notu', NULL),
    ('issue_photos', 'checklist_item_id', 100, 'Kontrol maddesi', NULL),
    ('issue_photos', 'photo_url', 2000, 'Fotoğraf adresi', NULL),
    ('issue_photos', 'media_type', 50, NULL, NULL),
    ('issue_photos', 'description', 500, 'Fotoğraf açıklaması', NULL),
    ('issue_photos', 'component_type', 50, NULL, NULL),
    ('issues', 'elevator_id', 100, 'Asansör kimliği', NULL),
    ('issues', 'building_name', 150, 'Bina adı', NULL),
    ('issues', 'title', 200, 'Arıza başlığı', NULL),
    ('issues', 'description', 2000, 'Arıza açıklaması', NULL),
    ('issues', 'technician_name', 100, 'Teknisyen adı', NULL),
    ('issues', 'detected_by', 100, 'Bildiren', NULL),
    ('issues', 'severity', 50, NULL, NULL),
    ('issues', 'fault_category', 50, NULL, NULL),
    ('issues', 'status', 50, NULL, NULL),
    ('issues', 'resolution_notes', 2000, 'Çözüm notu', NULL),
    ('issues', 'replaced_parts_notes', 2000, 'Değişen parça notu', NULL),
    ('issues', 'payment_status', 50, NULL, NULL),
    ('issues', 'manager_remarks', 2000, 'Yönetici notu', NULL),
    ('issues', 'parts_used', 262144, 'Parça listesi', 'bytes'),
    ('issues', 'parts', 262144, 'Parça listesi', 'bytes'),
    ('issues', 'images', 200000, 'Fotoğraf listesi', 'list'),
    ('issues', 'photos', 200000, 'Fotoğraf listesi', 'list'),
    ('issues', 'checklist_items', 1048576, 'Kontrol listesi', 'bytes'),
    ('issues', 'current_checklist_state', 1048576, 'Kontrol listesi', 'bytes'),
    ('issues', 'paused_checklist_state', 1048576, 'Kontrol listesi', 'bytes'),
    ('issues', 'current_notes', 5000, 'Not', NULL),
    ('issues', 'current_photos', 200000, 'Fotoğraf listesi', 'list'),
    ('maintenance_photos', 'checklist_item_id', 100, 'Kontrol maddesi', NULL),
    ('maintenance_photos', 'photo_url', 2000, 'Fotoğraf adresi', NULL),
    ('maintenance_photos', 'media_type', 50, NULL, NULL),
    ('maintenance_photos', 'description', 500, 'Fotoğraf açıklaması', NULL),
    ('maintenance_photos', 'component_type', 50, NULL, NULL),
    ('maintenances', 'elevator_id', 100, 'Asansör kimliği', NULL),
    ('maintenances', 'technician_name', 100, 'Teknisyen adı', NULL),
    ('maintenances', 'status', 50, NULL, NULL),
    ('maintenances', 'maintenance_type', 50, NULL, NULL),
    ('maintenances', 'description', 2000, 'Bakım açıklaması', NULL),
    ('maintenances', 'checklist', 1048576, 'Kontrol listesi', 'bytes'),
    ('maintenances', 'checklist_json', 1048576, 'Kontrol listesi', 'bytes'),
    ('maintenances', 'notes', 5000, 'Bakım notu', NULL),
    ('maintenances', 'next_maintenance_notes', 2000, 'Sonraki bakım notu', NULL),
    ('maintenances', 'photos', 200000, 'Fotoğraf listesi', 'list'),
    ('maintenances', 'replaced_parts', 262144, 'Parça listesi', 'bytes'),
    ('maintenances', 'current_checklist_state', 1048576, 'Kontrol listesi', 'bytes'),
    ('maintenances', 'paused_checklist_state', 1048576, 'Kontrol listesi', 'bytes'),
    ('maintenances', 'current_notes', 5000, 'Not', NULL),
    ('maintenances', 'current_photos', 200000, 'Fotoğraf listesi', 'list'),
    ('maintenances', 'building_name', 150, 'Bina adı', NULL),
    ('maintenances', 'elevator_name', 200, 'Asansör adı', NULL),
    ('manager_notification_logs', 'notification_type', 50, NULL, NULL),
    ('manager_notification_logs', 'title', 300, 'Bildirim başlığı', NULL),
    ('manager_notification_logs', 'message', 2000, 'Bildirim mesajı', NULL),
    ('manager_notification_logs', 'recipients', 100000, 'Alıcılar', NULL),
    ('message_templates', 'template_key', 100, 'Şablon anahtarı', NULL),
    ('message_templates', 'message_type', 50, NULL, NULL),
    ('message_templates', 'category', 50, NULL, NULL),
    ('message_templates', 'title', 200, 'Şablon başlığı', NULL),
    ('message_templates', 'description', 500, 'Şablon açıklaması', NULL),
    ('message_templates', 'sms_content', 1000, 'SMS metni', NULL),
    ('message_templates', 'email_subject', 200, 'E-posta konusu', NULL),
    ('message_templates', 'email_html', 100000, 'E-posta içeriği (HTML)', NULL),
    ('message_templates', 'email_text', 20000, 'E-posta metni', NULL),
    ('message_templates', 'available_placeholders', 65536, 'Şablon ayrıntıları', 'bytes'),
    ('message_templates', 'example_data', 65536, 'Şablon ayrıntıları', 'bytes'),
    ('monthly_status_snapshots', 'activation_stats', 67108864, 'Rapor', 'bytes'),
    ('monthly_status_snapshots', 'deactivation_stats', 67108864, 'Rapor', 'bytes'),
    ('monthly_status_snapshots', 'detailed_activations', 67108864, 'Rapor', 'bytes'),
    ('monthly_status_snapshots', 'detailed_deactivations', 67108864, 'Rapor', 'bytes'),
    ('notifications', 'type', 50, NULL, NULL),
    ('notifications', 'title', 300, 'Bildirim başlığı', NULL),
    ('notifications', 'message', 2000, 'Bildirim mesajı', NULL),
    ('notifications', 'category', 50, NULL, NULL),
    ('notifications', 'priority', 50, NULL, NULL),
    ('notifications', 'related_id', 100, NULL, NULL),
    ('notifications', 'related_type', 50, NULL, NULL),
    ('notifications', 'related_data', 65536, 'Bildirim ayrıntıları', 'bytes'),
    ('periodic_maintenance_configs', 'elevator_id', 100, 'Asansör kimliği', NULL),
    ('profiles', 'email', 254, 'E-posta adresi', NULL),
    ('profiles', 'name', 100, 'Ad soyad', NULL),
    ('profiles', 'phone', 20, 'Telefon numarası', 'phone'),
    ('profiles', 'role', 50, NULL, NULL),
    ('profiles', 'building_ids', 100000, 'Bina listesi', 'list'),
    ('profiles', 'identity_number', 11, 'TC Kimlik No', 'identity'),
    ('profiles', 'certificate_number', 50, 'Sertifika numarası', NULL),
    ('profiles', 'customer_code', 40, 'Müşteri kodu', NULL),
    ('profiles', 'building_name', 150, 'Bina adı', NULL),
    ('profiles', 'company_name', 200, 'Firma adı', NULL),
    ('profiles', 'status', 50, NULL, NULL),
    ('profiles', 'title', 100, 'Unvan', NULL),
    ('profiles', 'tax_number', 10, 'Vergi No', 'tax'),
    ('profiles', 'tax_office', 100, 'Vergi dairesi', NULL),
    ('qr_location_events', 'elevator_id', 100, 'Asansör kimliği', NULL),
    ('qr_location_events', 'validation_source', 50, NULL, NULL),
    ('qr_sessions', 'elevator_id', 100, 'Asansör kimliği', NULL),
    ('qr_sessions', 'status', 50, NULL, NULL),
    ('qr_sessions', 'device_info', 65536, 'Oturum ayrıntıları', 'bytes'),
    ('qr_sessions', 'entry_location', 65536, 'Oturum ayrıntıları', 'bytes'),
    ('qr_sessions', 'qr_validation_id', 200, NULL, NULL),
    ('related_issues', 'relationship_type', 50, NULL, NULL),
    ('related_issues', 'notes', 2000, 'Not', NULL),
    ('replaced_parts', 'name', 200, 'Parça adı', NULL),
    ('replaced_parts', 'unit', 20, 'Birim', NULL),
    ('system_configurations', 'key', 100, 'Ayar adı', NULL),
    ('system_configurations', 'value', 1048576, 'Ayar değeri', 'bytes'),
    ('system_configurations', 'description', 500, 'Ayar açıklaması', NULL),
    ('technician_monthly_reports', 'technician_name', 100, 'Teknisyen adı', NULL),
    ('technician_monthly_reports', 'report_data', 67108864, 'Rapor', 'bytes'),
    ('technician_notes', 'title', 200, 'Not başlığı', NULL),
    ('technician_notes', 'content', 5000, 'Not', NULL),
    ('technician_notes', 'note_type', 50, NULL, NULL),
    ('technician_notes', 'priority', 50, NULL, NULL),
    ('technician_notes', 'category', 50, NULL, NULL),
    ('technician_notes', 'elevator_id', 100, 'Asansör kimliği', NULL),
    ('technician_notes', 'start_time', 50, NULL, NULL),
    ('technician_notes', 'end_time', 50, NULL, NULL),
    ('technician_notes', 'recurring_pattern', 262144, 'Not ayrıntıları', 'bytes'),
    ('technician_notes', 'agenda_status', 50, NULL, NULL),
    ('technician_notes', 'photos', 200000, 'Fotoğraf listesi', 'list'),
    ('technician_notes', 'related_building_info', 262144, 'Not ayrıntıları', 'bytes'),
    ('technician_notes', 'related_elevator_info', 262144, 'Not ayrıntıları', 'bytes'),
    ('technician_notes', 'related_customer_info', 262144, 'Not ayrıntıları', 'bytes'),
    ('technician_notes', 'related_maintenance_info', 262144, 'Not ayrıntıları', 'bytes'),
    ('technician_notes', 'related_issue_info', 262144, 'Not ayrıntıları', 'bytes'),
    ('technician_notes', 'issue_handling_option', 50, NULL, NULL),
    ('technician_notes', 'source_maintenance_checklist_items', 262144, 'Not ayrıntıları', 'bytes'),
    ('technician_notes', 'notification_settings', 262144, 'Not ayrıntıları', 'bytes'),
    ('technician_notes', 'completion_key', 200, NULL, NULL)
;

-- 10000 as the firm writes it: 10.000
CREATE FUNCTION internal.turkish_count(p_count bigint) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT replace(to_char(p_count, 'FM999,999,999,999'), ',', '.')
$$;

CREATE FUNCTION internal.refuse_text(p_reason text, p_column text) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    RAISE EXCEPTION USING ERRCODE = '22001', MESSAGE = p_reason, DETAIL = p_column;
END
$$;

-- Why a value of this column may not be stored, or null.
CREATE FUNCTION internal.text_refusal(p_label text, p_max integer, p_rule text, p_value text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE
        WHEN p_value IS NULL THEN NULL
        WHEN p_rule = 'phone' THEN
            -- eleven digits among blanks, brackets and dashes; "+90 532 ..." is the same number
            CASE WHEN btrim(p_value) NOT IN ('', '9123')
                      AND (char_length(p_value) > p_max
                           OR regexp_replace(p_value, '[^0-9]', '', 'g') !~ '^([0-9]{11}|90[0-9]{10})$')
                 THEN 'Telefon numarası 11 haneli olmalıdır' END
        WHEN p_rule = 'identity' THEN
            CASE WHEN btrim(p_value) IN ('', '9123') OR btrim(p_value) ~ '^[0-9]{11}$' THEN NULL
                 WHEN char_length(btrim(p_value)) <> 11 THEN 'TC Kimlik No 11 haneli olmalıdır'
                 ELSE 'TC Kimlik No sadece rakam içerebilir' END
        WHEN p_rule = 'tax' THEN
            CASE WHEN btrim(p_value) NOT IN ('', '9123') AND btrim(p_value) !~ '^[0-9]{10}$'
                 THEN 'Vergi No 10 haneli olmalıdır' END
        WHEN p_rule = 'bytes' THEN
            CASE WHEN octet_length(p_value) > p_max
                 THEN format('%s en fazla %s KB olabilir (%s KB gönderildi)', p_label,
                             internal.turkish_count(p_max / 1024), internal.turkish_count((octet_length(p_value) + 1023) / 1024))
            END
        WHEN char_length(p_value) > p_max THEN
            format('%s en fazla %s karakter olabilir (%s karakter girildi)', p_label,
                   internal.turkish_count(p_max), internal.turkish_count(char_length(p_value)))
    END
$$;

CREATE FUNCTION internal.install_text_limits() RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    v_table text;
    v_limit internal.text_limits;
    v_body text;
    v_test text;
    v_label text;
    v_unlimited text;
BEGIN
    SELECT string_agg(c.table_name || '.' || c.column_name, ', ' ORDER BY c.table_name, c.column_name)
    INTO v_unlimited
    FROM information_schema.columns c
    JOIN information_schema.tables t ON t.table_schema = c.table_schema AND t.table_name = c.table_name
    WHERE c.table_schema = 'public' AND t.table_type = 'BASE TABLE'
      AND (c.data_type IN ('text', 'character varying', 'json', 'jsonb') OR (c.data_type = 'ARRAY' AND c.udt_name = '_text'))
      AND NOT EXISTS (SELECT 1 FROM internal.text_limits l
                      WHERE l.table_name = c.table_name AND l.column_name = c.column_name);
    IF v_unlimited IS NOT NULL THEN
        RAISE EXCEPTION 'text columns without a limit in internal.text_limits: %', v_unlimited;
    END IF;

    FOR v_table IN SELECT DISTINCT table_name FROM internal.text_limits ORDER BY 1 LOOP
        v_body := '';
        FOR v_limit IN SELECT * FROM internal.text_limits WHERE table_name = v_table ORDER BY column_name LOOP
            v_label := coalesce(v_limit.label, format('"%s" alanı', v_limit.column_name));
            -- the cheap test first: a value within its length costs one comparison
            v_test := CASE v_limit.rule
                WHEN 'bytes' THEN format('octet_length(NEW.%I::text) > %s', v_limit.column_name, v_limit.max_length)
                WHEN 'list' THEN format('char_length(NEW.%I::text) > %s', v_limit.column_name, v_limit.max_length)
                WHEN 'phone' THEN format('NEW.%I NOT IN (%L, %L)', v_limit.column_name, '', '9123')
                WHEN 'identity' THEN format('NEW.%I NOT IN (%L, %L)', v_limit.column_name, '', '9123')
                WHEN 'tax' THEN format('NEW.%I NOT IN (%L, %L)', v_limit.column_name, '', '9123')
                ELSE format('char_length(NEW.%I) > %s', v_limit.column_name, v_limit.max_length)
            END;
            v_body := v_body || format(
                E'    IF %1$s AND (TG_OP = ''INSERT'' OR NEW.%2$I IS DISTINCT FROM OLD.%2$I) THEN\n'
                || E'        v_reason := internal.text_refusal(%3$L, %4$s, %5$L, NEW.%2$I%6$s);\n'
                || E'        IF v_reason IS NOT NULL THEN PERFORM internal.refuse_text(v_reason, %7$L); END IF;\n'
                || E'    END IF;\n',
                v_test, v_limit.column_name, v_label, v_limit.max_length, v_limit.rule,
                CASE WHEN v_limit.rule IN ('bytes', 'list') THEN '::text' ELSE '' END,
                v_table || '.' || v_limit.column_name);
        END LOOP;
        -- with the owner's rights: the caller reaches nothing of the internal schema
        EXECUTE format(E'CREATE OR REPLACE FUNCTION internal.%I() RETURNS trigger LANGUAGE plpgsql '
                       || E'SECURITY DEFINER SET search_path = public, pg_temp AS $guard$\n'
                       || E'DECLARE\n    v_reason text;\nBEGIN\n%sRETURN NEW;\nEND\n$guard$',
                       'text_limits_' || v_table, v_body);
        EXECUTE format('REVOKE ALL ON FUNCTION internal.%I() FROM PUBLIC', 'text_limits_' || v_table);
        -- last of the checks before the row is written: the others may fill values in
        EXECUTE format('DROP TRIGGER IF EXISTS zz_text_limits ON public.%I', v_table);
        EXECUTE format('CREATE TRIGGER zz_text_limits BEFORE INSERT OR UPDATE ON public.%I '
                       'FOR EACH ROW EXECUTE FUNCTION internal.%I()', v_table, 'text_limits_' || v_table);
    END LOOP;
END
$$;
REVOKE ALL ON FUNCTION internal.install_text_limits() FROM PUBLIC;

SELECT internal.install_text_limits();
