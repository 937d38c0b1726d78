-- Outbound message templates and the managers' log of notifications sent to
-- technicians.

CREATE TABLE public.message_templates (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    template_key text NOT NULL,
    message_type text NOT NULL CHECK (message_type IN ('sms', 'email')),
    category text NOT NULL DEFAULT 'general',
    title text NOT NULL,
    description text,
    sms_content text,
    email_subject text,
    email_html text,
    email_text text,
    available_placeholders jsonb NOT NULL DEFAULT '{}'::jsonb,
    example_data jsonb,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now(),
    created_by uuid,
    updated_by uuid,
    CONSTRAINT message_templates_template_key_key UNIQUE (template_key),
    CONSTRAINT message_templates_updated_by_fkey FOREIGN KEY (updated_by) REFERENCES public.profiles (id) ON DELETE SET NULL
);

ALTER TABLE public.message_templates ENABLE ROW LEVEL SECURITY;
GRANT SELECT, UPDATE ON public.message_templates TO authenticated;
-- the templates are the firm's settings: only managers read and change them
CREATE POLICY message_templates_select ON public.message_templates FOR SELECT TO authenticated
    USING (auth.is_manager());
CREATE POLICY message_templates_update ON public.message_templates FOR UPDATE TO authenticated
    USING (auth.is_manager()) WITH CHECK (auth.is_manager());

-- One template per kind and channel; the SMS kinds have one more (cost update).
WITH kinds (kind, category, title, sms, subject, body) AS (VALUES
    ('periodic_maintenance_start', 'maintenance', 'Periyodik Bakım Başlangıç',
     'Sayın {{customerName}}, {{buildingName}} binasındaki {{elevatorName}} asansörünün periyodik bakımı {{technicianName}} tarafından {{date}} tarihinde başlatılmıştır.',
     'Periyodik bakım başladı: {{buildingName}}',
     '<p>Sayın {{customerName}},</p><p>{{buildingName}} binasındaki {{elevatorName}} asansörünün periyodik bakımı {{technicianName}} tarafından {{date}} tarihinde başlatılmıştır.</p>'),
    ('periodic_maintenance_complete', 'maintenance', 'Periyodik Bakım Tamamlama',
     'Sayın {{customerName}}, {{buildingName}} binasındaki {{elevatorName}} asansörünün periyodik bakımı {{date}} tarihinde tamamlanmıştır.',
     'Periyodik bakım tamamlandı: {{buildingName}}',
     '<p>Sayın {{customerName}},</p><p>{{buildingName}} binasındaki {{elevatorName}} asansörünün periyodik bakımı {{date}} tarihinde tamamlanmıştır.</p>'),
    ('single_maintenance_start', 'maintenance', 'Tek Bakım Başlangıç',
     'Sayın {{customerName}}, {{buildingName}} binasındaki {{elevatorName}} asansörünün bakımı {{technicianName}} tarafından başlatılmıştır.',
     'Bakım başladı: {{buildingName}}',
     '<p>Sayın {{customerName}},</p><p>{{buildingName}} binasındaki {{elevatorName}} asansörünün bakımı {{technicianName}} tarafından başlatılmıştır.</p>'),
    ('single_maintenance_complete', 'maintenance', 'Tek Bakım Tamamlama',
     'Sayın {{customerName}}, {{buildingName}} binasındaki {{elevatorName}} asansörünün bakımı {{date}} tarihinde tamamlanmıştır.',
     'Bakım tamamlandı: {{buildingName}}',
     '<p>Sayın {{customerName}},</p><p>{{buildingName}} binasındaki {{elevatorName}} asansörünün bakımı {{date}} tarihinde tamamlanmıştır.</p>'),
    ('issue_start', 'issue', 'Arıza Başlangıç',
     'Sayın {{customerName}}, {{buildingName}} binasındaki {{elevatorName}} asansörünün arızası için {{technicianName}} çalışmaya başlamıştır.',
     'Arıza giderme başladı: {{buildingName}}',
     '<p>Sayın {{customerName}},</p><p>{{buildingName}} binasındaki {{elevatorName}} asansörünün arızası için {{technicianName}} çalışmaya başlamıştır.</p>'),
    ('issue_complete', 'issue', 'Arıza Tamamlama',
     'Sayın {{customerName}}, {{buildingName}} binasındaki asansör arızanız giderilmiştir.',
     'Arıza giderildi: {{buildingName}}',
     '<p>Sayın {{customerName}},</p><p>{{buildingName}} binasındaki asansör arızanız giderilmiştir.</p>'),
    ('issue_approval', 'issue', 'Arıza Onaylama',
     'Sayın {{customerName}}, {{buildingName}} binasındaki {{elevatorName}} asansörünün arıza giderme maliyeti onaylanmıştır.',
     'Arıza maliyeti onaylandı: {{buildingName}}',
     '<p>Sayın {{customerName}},</p><p>{{buildingName}} binasındaki {{elevatorName}} asansörünün arıza giderme maliyeti onaylanmıştır.</p>'),
    ('issue_cost_update', 'issue', 'Arıza Ücreti Güncellendi',
     'Sayın {{customerName}}, {{buildingName}} binasındaki {{elevatorName}} asansörünün arıza ücreti güncellenmiştir.',
     NULL, NULL),
    ('new_customer_contract', 'contract', 'Yeni Müşteri Sözleşmesi',
     'Sayın {{customerName}}, {{buildingName}} için {{elevatorCount}} asansörlük bakım sözleşmeniz oluşturulmuştur. Hoş geldiniz!',
     'Sözleşmeniz oluşturuldu: {{buildingName}}',
     '<p>Sayın {{customerName}},</p><p>{{buildingName}} için {{elevatorCount}} asansörlük bakım sözleşmeniz oluşturulmuştur.</p>'),
    ('existing_customer_new_building', 'contract', 'Mevcut Müşteri Yeni Bina',
     'Sayın {{customerName}}, {{buildingName}} binası sözleşmenize eklenmiştir.',
     'Yeni bina eklendi: {{buildingName}}',
     '<p>Sayın {{customerName}},</p><p>{{buildingName}} binası sözleşmenize eklenmiştir.</p>'),
    ('existing_customer_new_elevator', 'contract', 'Sözleşme Dışı Asansör',
     'Sayın {{customerName}}, {{buildingName}} binasına {{elevatorName}} asansörü sözleşme dışı olarak eklenmiştir.',
     'Sözleşme dışı asansör eklendi: {{buildingName}}',
     '<p>Sayın {{customerName}},</p><p>{{buildingName}} binasına {{elevatorName}} asansörü sözleşme dışı olarak eklenmiştir.</p>'),
    ('contract_renewal', 'contract', 'Sözleşme Yenileme',
     'Sayın {{customerName}}, {{buildingName}} bakım sözleşmeniz {{newEndDate}} tarihine kadar yenilenmiştir.',
     'Sözleşmeniz yenilendi: {{buildingName}}',
     '<p>Sayın {{customerName}},</p><p>{{buildingName}} bakım sözleşmeniz {{newEndDate}} tarihine kadar yenilenmiştir.</p>')
), placeholders (value) AS (VALUES (jsonb_build_object(
    'customerName', 'Müşteri adı', 'buildingName', 'Bina adı', 'elevatorName', 'Asansör adı',
    'technicianName', 'Teknisyen adı', 'date', 'Tarih', 'elevatorCount', 'Asansör sayısı',
    'newEndDate', 'Yeni bitiş tarihi'))
), example (value) AS (VALUES (jsonb_build_object(
    'customerName', 'Ahmet Yılmaz', 'buildingName', 'Güneş Sitesi', 'elevatorName', 'A Blok Asansör 1',
    'technicianName', 'Mehmet Usta', 'date', '15.01.2025 10:30', 'elevatorCount', '3', 'newEndDate', '31.12.2025'))
)
INSERT INTO public.message_templates (template_key, message_type, category, title, sms_content, email_subject,
                                      email_html, email_text, available_placeholders, example_data)
SELECT 'sms_' || k.kind, 'sms', k.category, k.title, k.sms, NULL, NULL, NULL, p.value, e.value
FROM kinds k, placeholders p, example e
UNION ALL
SELECT 'email_' || k.kind, 'email', k.category, k.title, NULL, k.subject, k.body,
       regexp_replace(k.body, '<[^>]*>', '', 'g'), p.value, e.value
FROM kinds k, placeholders p, example e
WHERE k.subject IS NOT NULL;

-- What managers sent to technicians, one row per sending.
CREATE TABLE public.manager_notification_logs (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    manager_id uuid NOT NULL,
    notification_type text NOT NULL,
    title text NOT NULL,
    message text,
    recipients text NOT NULL,
    created_at timestamptz NOT NULL DEFAULT now(),
    CONSTRAINT manager_notification_logs_manager_id_fkey FOREIGN KEY (manager_id) REFERENCES public.profiles (id) ON DELETE CASCADE
);
CREATE INDEX manager_notification_logs_manager_idx ON public.manager_notification_logs (manager_id, created_at DESC);

ALTER TABLE public.manager_notification_logs ENABLE ROW LEVEL SECURITY;
GRANT SELECT ON public.manager_notification_logs TO authenticated;
-- a manager reads his own log; rows are written by the procedure only
CREATE POLICY manager_notification_logs_select ON public.manager_notification_logs FOR SELECT TO authenticated
    USING (manager_id = auth.uid() AND auth.is_manager());

-- The acting manager is the token's user: the id given must be his own.
CREATE FUNCTION logic.require_own_manager_log(p_manager_id uuid) RETURNS void
LANGUAGE plpgsql STABLE SET search_path = public, pg_temp AS $$
BEGIN
    IF auth.uid() IS NULL OR p_manager_id IS DISTINCT FROM auth.uid() OR NOT auth.is_manager() THEN
        RAISE EXCEPTION 'only a manager keeps his own notification log' USING ERRCODE = '42501';
    END IF;
END
$$;

CREATE FUNCTION public.log_manager_notification(p_manager_id uuid, p_notification_type text, p_title text,
                                                p_message text, p_recipients text) RETURNS uuid
LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = public, pg_temp AS $$
DECLARE
    new_id uuid;
BEGIN
    PERFORM logic.require_own_manager_log(p_manager_id);
    IF coalesce(btrim(p_title), '') = '' OR coalesce(btrim(p_notification_type), '') = ''
       OR coalesce(btrim(p_recipients), '') = '' THEN
        RAISE EXCEPTION 'title, type and recipients are required' USING ERRCODE = '22023';
    END IF;
    INSERT INTO public.manager_notification_logs (manager_id, notification_type, title, message, recipients)
    VALUES (p_manager_id, p_notification_type, p_title, p_message, p_recipients)
    RETURNING id INTO new_id;
    RETURN new_id;
END
$$;

CREATE FUNCTION public.get_manager_notification_logs(p_manager_id uuid)
RETURNS SETOF public.manager_notification_logs
LANGUAGE plpgsql STABLE SECURITY INVOKER SET search_path = public, pg_temp AS $$
BEGIN
    PERFORM logic.require_own_manager_log(p_manager_id);
    RETURN QUERY SELECT * FROM public.manager_notification_logs l
                 WHERE l.manager_id = auth.uid() ORDER BY l.created_at DESC, l.id;
END
$$;

REVOKE ALL ON FUNCTION public.log_manager_notification(uuid, text, text, text, text),
    public.get_manager_notification_logs(uuid) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.log_manager_notification(uuid, text, text, text, text),
    public.get_manager_notification_logs(uuid) TO authenticated;
