-- The log of a building handed to another building manager is a manager's
-- record, and its performer is whoever is signed in: a table write of such a
-- row follows the same rule as the customer-operations action that writes it.

CREATE FUNCTION public.guard_customer_transfer_log()
RETURNS trigger
LANGUAGE plpgsql SET search_path = public, pg_temp AS $$
BEGIN
    IF NEW.change_type IS DISTINCT FROM 'customer_transfer' OR auth.role() IS DISTINCT FROM 'authenticated' THEN
        RETURN NEW;
    END IF;
    IF NOT auth.is_manager() THEN
        RAISE EXCEPTION 'only managers log building manager changes' USING ERRCODE = '42501';
    END IF;
    NEW.created_by := auth.uid();
    NEW.change_details := coalesce(NEW.change_details, '{}'::jsonb)
        || jsonb_build_object('performed_by_id', auth.uid()::text,
                              'performed_by_name', (SELECT coalesce(p.name, '') FROM public.profiles p
                                                    WHERE p.id = auth.uid()));
    RETURN NEW;
END
$$;

CREATE TRIGGER contract_changes_customer_transfer_guard
    BEFORE INSERT OR UPDATE ON public.contract_changes
    FOR EACH ROW EXECUTE FUNCTION public.guard_customer_transfer_log();
