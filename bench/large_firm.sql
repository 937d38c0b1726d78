-- A large firm on top of the demo firm, for the scale benchmark: 50
-- technicians, 400 customers, 2,000 buildings with 10,000 elevators, a
-- contract for each building and a year of work (about 100,000 maintenances,
-- 30,000 issues, notes and notifications in proportion). The demo accounts
-- keep their passwords; the demo technicians get their share of the new
-- buildings. Run once with psql as the cluster's owner, after the backend
-- has migrated and seeded the database.
\set ON_ERROR_STOP on
BEGIN;
-- no change events for the bulk rows: nobody listens for a seed
CREATE FUNCTION pg_temp.realtime_changes(enabled boolean) RETURNS void LANGUAGE plpgsql AS $$
DECLARE t record;
BEGIN
    FOR t IN SELECT event_object_schema AS s, event_object_table AS n FROM information_schema.triggers
             WHERE trigger_name = 'realtime_changes' GROUP BY 1, 2 LOOP
        EXECUTE format('ALTER TABLE %I.%I %s TRIGGER realtime_changes', t.s, t.n,
                       CASE WHEN enabled THEN 'ENABLE' ELSE 'DISABLE' END);
    END LOOP;
END $$;
SELECT pg_temp.realtime_changes(false);

-- people ---------------------------------------------------------------------------
CREATE TEMP TABLE large_people AS
SELECT ('00000000-0000-4000-9000-' || lpad(g::text, 12, '0'))::uuid AS id, g,
       CASE WHEN g <= 47 THEN 'technician' ELSE 'buildingManager' END AS role
FROM generate_series(1, 447) g;
INSERT INTO auth.users (id, email, encrypted_password)
SELECT id, 'large' || g || '@large-firm.local', internal.crypt('large-firm-' || g, internal.gen_salt('bf', 4))
FROM large_people;
INSERT INTO public.profiles (id, email, name, phone, role, title, customer_code, is_company, company_name, created_at)
SELECT id, 'large' || g || '@large-firm.local',
       (ARRAY['Ali', 'Veli', 'Can', 'Deniz', 'Ece', 'Fatma', 'Gül', 'Hakan', 'İpek', 'Kerem'])[g % 10 + 1] || ' ' ||
       (ARRAY['Aksoy', 'Bulut', 'Çakır', 'Duman', 'Erdem', 'Güneş', 'Işık', 'Koç', 'Özkan', 'Şimşek'])[g / 10 % 10 + 1] ||
       ' ' || g,
       '0542' || lpad(g::text, 7, '0'), role,
       CASE WHEN role = 'technician' THEN 'Tekniker' ELSE 'Site Yöneticisi' END,
       CASE WHEN role = 'buildingManager' THEN 'MUS-' || lpad(g::text, 5, '0') END,
       role = 'buildingManager' AND g % 7 = 0, CASE WHEN role = 'buildingManager' AND g % 7 = 0 THEN 'Yönetim A.Ş. ' || g END,
       now() - make_interval(days => 400 + g)
FROM large_people;

CREATE TEMP TABLE large_technicians AS
SELECT id, row_number() OVER (ORDER BY name, id) - 1 AS n FROM public.profiles WHERE role = 'technician';
CREATE TEMP TABLE large_customers AS
SELECT id, row_number() OVER (ORDER BY id) - 1 AS n FROM large_people WHERE role = 'buildingManager';

-- buildings, elevators, contracts ------------------------------------------------------
CREATE TEMP TABLE large_places (n int, province text, district text, lat double precision, lng double precision);
INSERT INTO large_places VALUES
    (0, 'İSTANBUL', 'KADIKÖY', 40.99, 29.03), (1, 'İSTANBUL', 'BEŞİKTAŞ', 41.04, 29.01),
    (2, 'İSTANBUL', 'ÜSKÜDAR', 41.02, 29.02), (3, 'İSTANBUL', 'ŞİŞLİ', 41.06, 28.99),
    (4, 'ANKARA', 'ÇANKAYA', 39.91, 32.86), (5, 'ANKARA', 'KEÇİÖREN', 39.98, 32.86),
    (6, 'İZMİR', 'KARŞIYAKA', 38.46, 27.10), (7, 'İZMİR', 'BORNOVA', 38.46, 27.22),
    (8, 'BURSA', 'NİLÜFER', 40.22, 28.98), (9, 'ANTALYA', 'MURATPAŞA', 36.88, 30.71);

INSERT INTO public.buildings (id, name, address, district, province, city, state, country, number_of_floors,
    number_of_blocks, type, manager_id, primary_technician_id, latitude, longitude, is_confirmed, is_active, status,
    maintenance_number, created_at, updated_at)
SELECT md5('large-building-' || g)::uuid, 'Yapı ' || lpad(g::text, 4, '0') || ' ' ||
       (ARRAY['Sitesi', 'Apartmanı', 'Plaza', 'Konutları', 'İş Merkezi'])[g % 5 + 1],
       'Cumhuriyet Mah. ' || (g % 90 + 1) || '. Sok. No:' || g, p.district, p.province, p.district, p.province, 'Turkey',
       4 + g % 20, 1, (ARRAY['apartment', 'office', 'apartment', 'hospital', 'mall'])[g % 5 + 1],
       c.id, t.id, p.lat + (g % 97) * 0.0007, p.lng + (g % 89) * 0.0007, true, g % 40 <> 0,
       CASE WHEN g % 40 <> 0 THEN 'active' ELSE 'inactive' END, 'BKM-L' || lpad(g::text, 4, '0'),
       now() - make_interval(days => 370 + g % 300), now() - make_interval(days => g % 60)
FROM generate_series(1, 1990) g
JOIN large_places p ON p.n = g % 10
JOIN large_customers c ON c.n = g % 400
JOIN large_technicians t ON t.n = g % 50;

INSERT INTO public.elevators (id, building_id, technician_id, serial_number, manufacturer, model, custom_label, name,
    elevator_type, label_color, capacity_kg, capacity_persons, floors_served, monthly_maintenance_fee,
    include_in_maintenance, include_vat, has_warranty, status, needs_maintenance, installation_date,
    contract_start_date, contract_end_date, maintenance_months, technical_specifications, is_active, created_at)
SELECT 'E-' || lpad((100000 + g)::text, 9, '0'), b.id, b.primary_technician_id, 'LRG-' || g,
       (ARRAY['Kone', 'Otis', 'Schindler', 'Arkel', 'Alp Asansör'])[g % 5 + 1], 'M' || (g % 12),
       'Asansör ' || g, 'Asansör ' || g,
       (ARRAY['passenger', 'residential', 'freight', 'hydraulic', 'panoramic'])[g % 5 + 1],
       (ARRAY['green', 'green', 'blue', 'green', 'yellow', 'green', 'blue', 'green', 'green', 'red'])[g % 10 + 1],
       630, 8, b.number_of_floors, 1500 + (g % 20) * 100, true, true, g % 9 = 0, 'active', false,
       now() - make_interval(years => 1 + g % 15), now() - make_interval(days => 300), now() + make_interval(days => 65 + g % 300),
       '{1,2,3,4,5,6,7,8,9,10,11,12}', '{"speed": 1.0, "hasGear": false, "ropeSize": "8 mm", "hasMotor": true}',
       b.is_active, b.created_at
FROM generate_series(1, 9982) g
JOIN public.buildings b ON b.id = md5('large-building-' || (g % 1990 + 1))::uuid;

UPDATE public.elevators e SET building_name = b.name, province = b.province, district = b.district,
    address = b.address, building_address = b.address, elevator_code = 'ASN-' || substr(e.id, 3),
    manager_name = m.name, manager_contact = m.phone
FROM public.buildings b LEFT JOIN public.profiles m ON m.id = b.manager_id
WHERE b.id = e.building_id AND e.id >= 'E-000100001';
UPDATE public.buildings b SET elevator_ids = coalesce((SELECT array_agg(id ORDER BY id) FROM public.elevators e
    WHERE e.building_id = b.id), '{}')
WHERE b.maintenance_number LIKE 'BKM-L%';
UPDATE public.profiles p SET building_ids = coalesce((SELECT array_agg(b.id::text ORDER BY b.name) FROM public.buildings b
    WHERE b.primary_technician_id = p.id OR b.manager_id = p.id), '{}')
WHERE p.role IN ('technician', 'buildingManager');

INSERT INTO public.periodic_maintenance_configs (elevator_id, is_active, next_generation_date)
SELECT id, label_color NOT IN ('red', 'yellow'), date_trunc('month', now()) + interval '1 month'
FROM public.elevators WHERE id >= 'E-000100001' AND is_active;

INSERT INTO public.contracts (document_number, title, status, customer_id, building_id, created_by, customer_name,
    building_name, contract_start_date, contract_end_date, monthly_maintenance_fee, contract_details, contract_source,
    created_at, updated_at)
SELECT 'SZL-L-' || lpad(row_number() OVER (ORDER BY b.id)::text, 5, '0'), b.name || ' Bakım Sözleşmesi',
       (ARRAY['active', 'active', 'active', 'active', 'expired', 'renewed', 'pending_signatures', 'active', 'cancelled',
              'active'])[abs(hashtext(b.id::text)) % 10 + 1],
       b.manager_id, b.id, (SELECT id FROM public.profiles WHERE role = 'manager' ORDER BY name LIMIT 1), m.name, b.name,
       now() - interval '300 days', now() + make_interval(days => abs(hashtext(b.id::text)) % 400),
       (SELECT sum(monthly_maintenance_fee) FROM public.elevators e WHERE e.building_id = b.id),
       jsonb_build_object('customerInfo', jsonb_build_object('name', m.name, 'fullName', m.name, 'phone', m.phone),
                          'buildingInfo', jsonb_build_object('name', b.name, 'address', b.address,
                                                             'district', b.district, 'province', b.province)),
       'new', now() - interval '305 days', now() - interval '300 days'
FROM public.buildings b JOIN public.profiles m ON m.id = b.manager_id
WHERE b.maintenance_number LIKE 'BKM-L%';
INSERT INTO public.contract_elevator_links (contract_id, elevator_id, status, created_at)
SELECT c.id, e.id, 'active', c.created_at
FROM public.contracts c JOIN public.elevators e ON e.building_id = c.building_id
WHERE c.document_number LIKE 'SZL-L-%';

-- a year of work: ten done monthly maintenances for every elevator, this
-- month's planned ones ---------------------------------------------------------------------
INSERT INTO public.maintenances (elevator_id, technician_id, technician_name, date, scheduled_date, status,
    maintenance_type, description, checklist, checklist_json, start_time, end_time, notes, is_periodic,
    maintenance_month, maintenance_year, replaced_parts, customer_rating, building_name, elevator_name, created_at,
    updated_at)
SELECT e.id, e.technician_id, t.name, d.day, d.day, 'completed', 'PERIODIC', 'Aylık periyodik bakım', c.items, c.items,
       d.day + interval '9 hours', d.day + interval '9 hours 50 minutes', 'Tüm kontroller yapıldı.', true,
       extract(month FROM d.day)::int, extract(year FROM d.day)::int, '[]'::jsonb, 4 + (m.n % 2), e.building_name,
       e.custom_label, d.day, d.day + interval '10 hours'
FROM public.elevators e
JOIN public.profiles t ON t.id = e.technician_id
CROSS JOIN generate_series(1, 10) AS m(n)
CROSS JOIN LATERAL (SELECT date_trunc('month', now()) - make_interval(months => m.n)
                           + make_interval(days => 1 + abs(hashtext(e.id)) % 25) AS day) d
CROSS JOIN (SELECT '[{"title": "Makine dairesi kontrolü", "is_suitable": true},
    {"title": "Halat ve makara kontrolü", "is_suitable": true},
    {"title": "Kapı kilitleri ve kontakları", "is_suitable": true},
    {"title": "Fren sistemi", "is_suitable": true}]'::jsonb AS items) c
WHERE e.id >= 'E-000100001';

INSERT INTO public.maintenances (elevator_id, technician_id, technician_name, date, scheduled_date, status,
    maintenance_type, description, is_periodic, maintenance_month, maintenance_year, building_name, elevator_name,
    created_at, updated_at)
SELECT e.id, CASE WHEN s.status = 'assigned' THEN e.technician_id END, CASE WHEN s.status = 'assigned' THEN t.name END,
       now() + make_interval(days => abs(hashtext(e.id)) % 20), now() + make_interval(days => abs(hashtext(e.id)) % 20),
       s.status, 'PERIODIC', 'Aylık periyodik bakım', true, extract(month FROM now())::int,
       extract(year FROM now())::int, e.building_name, e.custom_label, now() - interval '3 days', now() - interval '3 days'
FROM public.elevators e
JOIN public.profiles t ON t.id = e.technician_id
CROSS JOIN LATERAL (SELECT CASE WHEN abs(hashtext(e.id)) % 3 = 0 THEN 'assigned' ELSE 'scheduled' END AS status) s
WHERE e.id >= 'E-000100001' AND abs(hashtext(e.id || 'plan')) % 10 < 3;

-- 30,000 issues: most resolved, the rest in every open status
INSERT INTO public.issues (elevator_id, building_name, title, description, technician_id, technician_name,
    building_manager_id, detected_by, is_urgent, severity, fault_category, status, reported_at, start_time, end_time,
    resolved_at, resolution_notes, labor_cost, parts_cost, total_cost, payment_status, is_manager_approved,
    manager_approval_date, created_at, updated_at)
SELECT e.id, e.building_name,
       (ARRAY['Kapı geç kapanıyor', 'Asansör katlar arasında kaldı', 'Aşırı gürültü', 'Buton çalışmıyor',
              'Kabin aydınlatması arızalı'])[g % 5 + 1],
       'Bina yönetiminden gelen bildirim ' || g, e.technician_id, t.name, b.manager_id,
       (ARRAY['customer', 'technician', 'manager'])[g % 3 + 1], g % 11 = 0,
       (ARRAY['low', 'medium', 'high', 'critical'])[g % 4 + 1], 'Mekanik', s.status, r.at,
       CASE WHEN s.status <> 'reported' THEN r.at + interval '2 hours' END,
       CASE WHEN s.status IN ('resolved', 'PendingApproval') THEN r.at + interval '4 hours' END,
       CASE WHEN s.status = 'resolved' THEN r.at + interval '1 day' END,
       CASE WHEN s.status IN ('resolved', 'PendingApproval') THEN 'Arıza giderildi.' END,
       CASE WHEN s.status = 'resolved' THEN 400 END, CASE WHEN s.status = 'resolved' THEN g % 3 * 250 END,
       CASE WHEN s.status = 'resolved' THEN 400 + g % 3 * 250 END,
       CASE WHEN s.status = 'resolved' THEN (ARRAY['free', 'paid', 'unpaid'])[g % 3 + 1] END,
       s.status = 'resolved', CASE WHEN s.status = 'resolved' THEN r.at + interval '1 day' END, r.at,
       r.at + interval '1 day'
FROM generate_series(1, 30000) g
JOIN public.elevators e ON e.id = 'E-' || lpad((100000 + (g * 7919) % 9982 + 1)::text, 9, '0')
JOIN public.buildings b ON b.id = e.building_id
JOIN public.profiles t ON t.id = e.technician_id
CROSS JOIN LATERAL (SELECT now() - make_interval(mins => (g * 17) % 525600) AS at) r
CROSS JOIN LATERAL (SELECT CASE WHEN g % 20 = 0 THEN 'reported' WHEN g % 20 = 1 THEN 'inProgress'
                                WHEN g % 40 = 2 THEN 'paused' WHEN g % 40 = 22 THEN 'PendingApproval'
                                ELSE 'resolved' END AS status) s;

UPDATE public.elevators e SET
    last_maintenance_date = m.last, maintenance_ids = m.ids
FROM (SELECT elevator_id, max(end_time) FILTER (WHERE status = 'completed') AS last,
             array_agg(id::text ORDER BY date) AS ids
      FROM public.maintenances WHERE elevator_id >= 'E-000100001' GROUP BY elevator_id) m
WHERE m.elevator_id = e.id;
UPDATE public.elevators e SET issue_ids = i.ids
FROM (SELECT elevator_id, array_agg(id::text) AS ids FROM public.issues
      WHERE elevator_id >= 'E-000100001' GROUP BY elevator_id) i
WHERE i.elevator_id = e.id;

-- notes and notifications in proportion -------------------------------------------------------
INSERT INTO public.technician_notes (technician_id, title, content, note_type, priority, category, building_id,
    is_completed, due_date, add_to_agenda, scheduled_date, agenda_status, created_by, created_at, updated_at)
SELECT t.id, 'Not ' || g, 'Sahada alınan not ' || g,
       (ARRAY['personal', 'manager_assigned', 'system_generated'])[g % 3 + 1],
       (ARRAY['low', 'medium', 'high', 'urgent'])[g % 4 + 1], 'general', md5('large-building-' || (g % 1990 + 1))::uuid,
       g % 3 = 0, now() + make_interval(days => g % 60 - 30), g % 2 = 0, (now() + make_interval(days => g % 60 - 30))::date,
       CASE WHEN g % 3 = 0 THEN 'completed' ELSE 'scheduled' END, t.id,
       now() - make_interval(mins => (g * 31) % 525600), now() - make_interval(mins => (g * 31) % 525600)
FROM generate_series(1, 10000) g
JOIN large_technicians t ON t.n = g % 50;

INSERT INTO public.notifications (user_id, type, title, message, is_read, category, priority, related_type, created_at,
    updated_at)
SELECT u.id, (ARRAY['newIssueAssigned', 'maintenanceCompleted', 'contractExpiringSoon', 'issueStatusChanged'])[g % 4 + 1],
       'Bildirim ' || g, 'Büyük firmanın bildirimi ' || g, g % 3 <> 0,
       (ARRAY['issue', 'maintenance', 'contract', 'issue'])[g % 4 + 1], 'medium',
       (ARRAY['issue', 'maintenance', 'contract', 'issue'])[g % 4 + 1],
       now() - make_interval(mins => (g * 13) % 525600), now() - make_interval(mins => (g * 13) % 525600)
FROM generate_series(1, 40000) g
JOIN (SELECT id, row_number() OVER (ORDER BY id) - 1 AS n FROM public.profiles
      WHERE role IN ('manager', 'technician')) u ON u.n = g % (SELECT count(*) FROM public.profiles
                                                             WHERE role IN ('manager', 'technician'));

SELECT pg_temp.realtime_changes(true);
COMMIT;
ANALYZE;
